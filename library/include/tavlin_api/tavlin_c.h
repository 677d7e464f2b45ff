// SPDX-License-Identifier: Apache-2.0
/* Reading and writing Data Matrix and Aztec symbols from C and other languages: plain records,
 * results owned by the library until freed with tvl_free_*. Every function may be called from
 * several threads at once. The codes and fields are those of the C++ API (tavlin_api/tavlin.h). */
#ifndef TAVLIN_API_TAVLIN_C_H
#define TAVLIN_API_TAVLIN_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
/* C names, as C programs write them. NOLINTBEGIN(readability-identifier-naming) */

#define TVL_EXPORT __attribute__((visibility("default")))

enum {
    TVL_OK = 0,
    TVL_NOT_FOUND = -1,
    TVL_BAD_ARGUMENT = -2,
    TVL_UNREADABLE_FILE = -3,
    TVL_NO_MODULE = -4,
    TVL_CRASHED = -10,
    TVL_TIMED_OUT = -11
};

enum { TVL_GRAY8 = 0, TVL_RGB24 = 1, TVL_RGBA32 = 2, TVL_BGR24 = 3, TVL_BGRA32 = 4 };
enum { TVL_ANY = 0, TVL_DATA_MATRIX = 1, TVL_AZTEC = 2 };
enum { TVL_IN_PROCESS = 0, TVL_SUPERVISED = 1 };

typedef struct tvl_read_options {
    int32_t formats;      /* TVL_DATA_MATRIX | TVL_AZTEC; 0: every symbology */
    int32_t try_harder;   /* 1: spend more time; -1: one pass (fast); 0: the default */
    int32_t max_symbols;  /* 0: every symbol */
    int32_t isolation;    /* TVL_IN_PROCESS or TVL_SUPERVISED */
    int32_t timeout_ms;   /* supervised only; 0: no limit */
    const char* module;   /* module stem, or NULL for the settings' active module */
    const char* language; /* of the messages: "en" or "ru"; NULL: "en" */
} tvl_read_options;

/* Defaults: every symbology, in process, 10 s limit when supervised. */
TVL_EXPORT tvl_read_options tvl_default_read_options(void);

typedef struct tvl_barcode {
    const char* bytes; /* decoded bytes, NUL after the last (they may hold NUL) */
    size_t bytes_length;
    const char* text;  /* UTF-8 display text, NUL-terminated */
    int32_t format;    /* TVL_DATA_MATRIX or TVL_AZTEC */
    char symbology[4]; /* "]d1" ... "]z0" ..., NUL-terminated; may be empty */
    int32_t
        corners[8]; /* x, y of top left, top right, bottom right, bottom left; origin top left */
    int32_t gs1;
    int32_t reader_programming;
    int32_t eci_count;
    const int32_t* eci;
    int32_t sequence_position; /* structured append 1..16; 0 outside a sequence */
    int32_t sequence_count;
    int32_t file_id;
    const char* module;
    int32_t page; /* 1, 2, ... on the pages of a multi-page file; 0 on a single picture */
} tvl_barcode;

typedef struct tvl_read_result {
    int32_t code;        /* TVL_OK or why not */
    const char* message; /* UTF-8, empty on success */
    int32_t count;
    const tvl_barcode* barcodes;
} tvl_read_result;

/* NULL only when memory runs out. Free with tvl_free_read_result. options may be NULL. */
TVL_EXPORT tvl_read_result* tvl_read_pixels(const uint8_t* pixels, int32_t width, int32_t height,
                                            int32_t stride, int32_t pixel_format,
                                            const tvl_read_options* options);
TVL_EXPORT tvl_read_result* tvl_read_file(const char* path, const tvl_read_options* options);
TVL_EXPORT void tvl_free_read_result(tvl_read_result* result);

/* Data Matrix encodation schemes; TVL_MODE_SMALLEST mixes them for the fewest codewords. */
enum {
    TVL_MODE_SMALLEST = 0,
    TVL_MODE_ASCII = 1,
    TVL_MODE_C40 = 2,
    TVL_MODE_TEXT = 3,
    TVL_MODE_X12 = 4,
    TVL_MODE_EDIFACT = 5,
    TVL_MODE_BASE256 = 6
};

/* Options that contradict each other or do nothing for the symbology are refused
 * (TVL_BAD_ARGUMENT with the reason), as in the C++ API's WriteOptions. */
typedef struct tvl_write_options {
    int32_t format; /* TVL_DATA_MATRIX or TVL_AZTEC */
    int32_t mode;   /* Data Matrix: TVL_MODE_* */
    int32_t rows;   /* Data Matrix: rows x columns of the symbol; 0 x 0 the smallest */
    int32_t columns;
    int32_t eci;        /* -1: ISO/IEC 8859-1 when the text fits, else UTF-8 under ECI 26 */
    int32_t gs1;        /* 1: the text is a GS1 element string, "(01)..." or GS-separated */
    int32_t raw;        /* 1: the text holds bytes, written as they are */
    int32_t ec_percent; /* Aztec: 5..90; 0: 23 */
    int32_t layers;     /* Aztec: 0: the fewest */
    int32_t form;       /* Aztec: 0 either, 1 compact, 2 full-range */
    int32_t rune;       /* Aztec: 0..255 with no text; -1: none */
    const char* module; /* NULL: the active module or the first that writes */
} tvl_write_options;

TVL_EXPORT tvl_write_options tvl_default_write_options(void);

typedef struct tvl_matrix {
    int32_t code;
    const char* message;
    int32_t rows;
    int32_t columns;
    const uint8_t* modules; /* rows x columns, row 0 at the top, 1 dark */
} tvl_matrix;

/* text: UTF-8 of length bytes. NULL only when memory runs out. Free with tvl_free_matrix. */
TVL_EXPORT tvl_matrix* tvl_write_matrix(const char* text, size_t length,
                                        const tvl_write_options* options);
TVL_EXPORT void tvl_free_matrix(tvl_matrix* matrix);

/* The matrix as a gray picture (0 black, 255 white): width * height bytes into a buffer the
 * library allocates (free with tvl_free_pixels); NULL when the matrix or sizes are unusable
 * (module_pixels 1..100, quiet_zone 0..100, at most 200 megapixels in all). */
TVL_EXPORT uint8_t* tvl_render_matrix(const tvl_matrix* matrix, int32_t module_pixels,
                                      int32_t quiet_zone, int32_t* width, int32_t* height);
TVL_EXPORT void tvl_free_pixels(uint8_t* pixels);

TVL_EXPORT const char* tvl_version(void);

/* NOLINTEND(readability-identifier-naming) */
#ifdef __cplusplus
}
#endif

#endif
