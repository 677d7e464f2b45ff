// SPDX-License-Identifier: Apache-2.0
/* A C program over the C API: reads the picture given, writes an Aztec symbol, draws it and
 * reads the pixels back, and refuses bad input. Exit status 0 only when all of it holds. */
#include <stdio.h>
#include <string.h>

#include "tavlin_api/tavlin_c.h"

// Counts over the whole run; main turns it into the exit status at the end.
static int failures = 0;

// Reports and carries on, so one run shows every failure. Code after a Check must therefore guard
// its own pointers.
static void Check(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

int main(int argc, char** argv) {
    // Status 2 marks a wrong call, apart from the 1 of a failed check.
    if (argc != 2) {
        fprintf(stderr, "usage: c_api_check PICTURE\n");
        return 2;
    }
    tvl_read_result* read = tvl_read_file(argv[1], NULL);
    Check(read != NULL && read->code == TVL_OK && read->count == 1, "the picture reads");
    // Tested again because Check does not stop the program, and barcodes[0] exists only when there
    // is a symbol.
    if (read != NULL && read->count == 1) {
        Check(strcmp(read->barcodes[0].text, "Hello, tavlin!") == 0, "its text");
        Check(read->barcodes[0].format == TVL_DATA_MATRIX, "its symbology");
        Check(strcmp(read->barcodes[0].symbology, "]d1") == 0, "its identifier");
    }
    tvl_free_read_result(read);

    tvl_write_options write = tvl_default_write_options();
    write.format = TVL_AZTEC;
    const char text[] = "C caller";
    tvl_matrix* matrix = tvl_write_matrix(text, strlen(text), &write);
    Check(matrix != NULL && matrix->code == TVL_OK && matrix->rows > 0, "an Aztec symbol written");
    int32_t width = 0, height = 0;
    uint8_t* pixels = tvl_render_matrix(matrix, 4, 3, &width, &height);
    // Three quiet modules on each side add 6 to the columns, at 4 pixels each: 15 columns would
    // give (15 + 6) * 4 = 84. The pixels are tested first, so a null matrix, which yields no
    // pixels, is not looked into.
    Check(pixels != NULL && width == (matrix->columns + 6) * 4, "the symbol drawn");
    tvl_read_options options = tvl_default_read_options();
    options.formats = TVL_AZTEC;
    tvl_read_result* back = tvl_read_pixels(pixels, width, height, 0, TVL_GRAY8, &options);
    Check(back != NULL && back->code == TVL_OK && back->count == 1 &&
              strcmp(back->barcodes[0].text, text) == 0 && back->barcodes[0].format == TVL_AZTEC,
          "the drawn symbol reads back");
    tvl_free_read_result(back);
    tvl_free_pixels(pixels);
    tvl_free_matrix(matrix);

    tvl_read_result* bad = tvl_read_pixels(NULL, 10, 10, 0, TVL_GRAY8, NULL);
    Check(bad != NULL && bad->code == TVL_BAD_ARGUMENT && bad->message[0] != '\0',
          "null pixels refused");
    tvl_free_read_result(bad);
    bad = tvl_read_file(NULL, NULL);
    Check(bad != NULL && bad->code == TVL_UNREADABLE_FILE, "no path refused");
    tvl_free_read_result(bad);
    Check(tvl_render_matrix(NULL, 4, 2, &width, &height) == NULL, "no matrix, no picture");
    // Room for 3000 digits and the closing zero; the length passed below leaves the zero out.
    char digits[3001];
    memset(digits, '5', 3000);
    digits[3000] = '\0';
    tvl_matrix* large = tvl_write_matrix(digits, 3000, NULL);
    Check(large != NULL && large->code == TVL_OK, "3000 digits written");
    // The quiet zones alone make (100 + 100) * 100 = 20000 pixels a side, 400 million in all,
    // before the symbol's own modules are added.
    Check(tvl_render_matrix(large, 100, 100, &width, &height) == NULL,
          "a gigapixel drawing refused, not drawn past its buffer");
    tvl_free_matrix(large);
    printf("%s %s\n", tvl_version(), failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
