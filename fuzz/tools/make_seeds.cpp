// SPDX-License-Identifier: Apache-2.0
// Writes the fuzz targets' seed inputs: rendered Data Matrix and Aztec symbols in the picture
// input layout of fuzz_support.h, small picture and DF files, key files, codeword streams,
// encoder requests, drawing sizes and encode's standard input. Usage: fuzz_make_seeds <seeds
// folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "ecc200.h"
#include "module_contract.h"
#include "symbol_pictures.h"

// Draws into memory the caller supplies: the IMG passed in carries a buffer and zero sizes, and
// its Width, Height and LineBytes are read back after a zero result.
MODULE_EXPORT int Encode(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex,
                         int modeIndex, int sizeIndex);

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set once by main before any seed is written; WriteSeed and DfFiles build their paths on it.
fs::path seedRoot;

// Creates the target's folder when needed and replaces a seed of the same name, so the tool can be
// run again over an existing folder.
void WriteSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(seedRoot / target);
    std::ofstream(seedRoot / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gray rows (bottom row first, padded) in the picture input layout; mode as in fuzz_support.h.
Bytes PictureInput(const uint8_t* rows, int width, int height, int lineBytes, uint8_t mode) {
    // MakePictureCall reads a side as 1 + byte % 128, so sides must be 1 to 128: 30 is stored as
    // 29, while 129 would be stored as 128 and come back as 1. The threshold 128 matters only when
    // mode bit 0 is set.
    Bytes out{uint8_t(width - 1), uint8_t(height - 1), mode, 128};
    // Only the pixels of each row are copied. The reader counts by width, so with a width of 30
    // and 32-byte rows, two padding bytes left in would shift each following row further.
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), rows + size_t(y) * lineBytes, rows + size_t(y) * lineBytes + width);
    return out;
}

// Gray rows in the layout of the tessel target: a 12-byte header (width - 1, no padding, the
// whole picture, every symbology, room for four results), then the rows.
Bytes TesselInput(const uint8_t* rows, int width, int height, int lineBytes) {
    // Height has no byte: the target divides the remaining bytes by the stride, which equals the
    // width as padding is 0. Zero offsets in bytes 2 to 5 give the rectangle 0, 0, width, height;
    // byte 7 is read as 0 % 3 - 1 = -1. Byte 10 at 0 selects full-size results and passes the
    // options.
    Bytes out{uint8_t(width - 1), 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0};
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), rows + size_t(y) * lineBytes, rows + size_t(y) * lineBytes + width);
    return out;
}

void DataMatrixPictures() {
    // One buffer serves all symbols: PictureInput copies the pixels out before the next Encode
    // overwrites them.
    std::vector<unsigned char> buffer(ecc200::kMaxEncodedPictureBytes);
    const struct {
        const char* text;
        int moduleSize, modeIndex, sizeIndex;
    } symbols[] = {{"A1", 3, 0, 1}, {"HELLO WORLD 123", 3, 1, 0}, {"fuzz", 4, 0, 25}};
    int n = 0;
    for (const auto& s : symbols) {
        lisomat::IMG img{buffer.data(), 0, 0, 0, 1, 1};
        // A side above 128 cannot be expressed in the input header, so it stops the tool instead
        // of yielding a seed that reads as another picture.
        if (Encode(s.text, &img, s.moduleSize, 0, s.modeIndex, s.sizeIndex) != 0 ||
            img.Width > 128 || img.Height > 128)
            throw std::runtime_error("seed symbol not drawn");
        const std::string name = "symbol" + std::to_string(++n);
        const Bytes plain = PictureInput(buffer.data(), img.Width, img.Height, img.LineBytes, 0);
        for (const char* target : {"quendil_recognize", "quendil_decode", "orlath_recognize"})
            WriteSeed(target, name, plain);
        // Mode 3 sets bits 0 and 1: binarise at 128, then enlarge by 2. Bit 2 stays clear, so the
        // rectangle follows the enlarged picture and no rectangle bytes are expected.
        WriteSeed("quendil_recognize", name + "_zoomed",
                  PictureInput(buffer.data(), img.Width, img.Height, img.LineBytes, 3));
    }
}

void AztecPictures() {
    using namespace brisol::testing;
    int n = 0;
    for (const bool compact : {true, false}) {
        BitStream bits;
        bits.PutBinary(compact ? "Az" : "Aztec 1");
        const ModuleMatrix m = DrawAztec(bits, SymbolSpec{compact, 1, 0});
        // n is still the count of symbols finished here, so the third Placement value is 0 for the
        // compact symbol and 1 for the other; the increment comes with the first seed name below.
        const Rendered r = Render(m, Placement{3, 2, n, false});
        WriteSeed("brisol_recognize", "symbol" + std::to_string(++n),
                  PictureInput(r.pixels.data(), r.width, r.height, r.lineBytes, 0));
        WriteSeed("tessel_recognize", "aztec" + std::to_string(n),
                  TesselInput(r.pixels.data(), r.width, r.height, r.lineBytes));
        // The same symbol's codewords for the character decoder (6-bit words, little-endian).
        const std::vector<unsigned> words = StuffIntoCodewords(bits.bits, 6);
        // The count has a single byte, enough for these short texts. Each word then takes two
        // bytes although a 6-bit value leaves the high one zero.
        Bytes codewords{0, uint8_t(words.size()), 0}; // width index 0 is 6 bits
        for (unsigned w : words) {
            codewords.push_back(uint8_t(w));
            codewords.push_back(uint8_t(w >> 8));
        }
        WriteSeed("aztec_codewords", "words" + std::to_string(n), codewords);
    }
}

void PictureFiles() {
    // A small gray gradient with a dark square, written in several formats.
    PIX* pix = pixCreate(24, 16, 8);
    // The gradient peaks at 10 * 23 = 230, within 8 bits; the black square covers columns 8 to 15
    // and rows 4 to 11.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            pixSetPixel(pix, x, y, (x >= 8 && x < 16 && y >= 4 && y < 12) ? 0 : 10 * x);
    PIX* color = pixConvertTo32(pix);
    // The resource bounds test opens picture_file/color.jpg from the seeds folder, so that name
    // must stay in step with it.
    const struct {
        PIX* pix;
        int format;
        const char* name;
    } files[] = {{pix, IFF_PNG, "gray.png"},          {color, IFF_PNG, "color.png"},
                 {color, IFF_JFIF_JPEG, "color.jpg"}, {pix, IFF_BMP, "gray.bmp"},
                 {pix, IFF_PNM, "gray.pgm"},          {pix, IFF_GIF, "gray.gif"},
                 {pix, IFF_TIFF, "gray.tif"}};
    for (const auto& f : files) {
        l_uint8* data = nullptr;
        size_t size = 0;
        // A format that leptonica fails to write is skipped without stopping the tool. The bytes
        // are copied into the seed before the encoder's buffer is freed.
        if (pixWriteMem(&data, &size, f.pix, f.format) == 0 && data != nullptr)
            WriteSeed("picture_file", f.name, Bytes(data, data + size));
        lept_free(data);
    }
    pixDestroy(&color);
    pixDestroy(&pix);
}

void DfFiles() {
    std::vector<unsigned char> rows(8 * 5, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i * 7);
    // A colour picture of 2 x 5: 3 * 2 = 6 bytes per row, padded to 8, hence the 40 bytes above.
    const lisomat::IMG img{rows.data(), 2, 8, 5, 1, 0};
    const fs::path path = seedRoot / "df_file" / "small.df";
    // SaveDF writes the path itself, bypassing WriteSeed, so the folder has to exist first.
    fs::create_directories(path.parent_path());
    if (lisomat::SaveDF(path.c_str(), img) != 0)
        throw std::runtime_error("DF seed not written");
    // The same file stored top-down (negative height).
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int32_t negative = -5;
    // The height field sits at offset 22, little-endian: -5 becomes fb ff ff ff. The pixel bytes
    // stay as they were, so the same rows now count from the top.
    for (int i = 0; i < 4; ++i)
        bytes[22 + i] = uint8_t(uint32_t(negative) >> (8 * i));
    WriteSeed("df_file", "top_down.df", bytes);
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

void KeyFiles() {
    // Values a number parser may stumble on: a letter after the digits in -12x, and a space and
    // plus sign before 400. The second seed uses bare line feeds, an empty key and a line without
    // an equals sign.
    WriteSeed("key_file", "settings",
              Text("LANG=en\r\nMAXCODEX=1600\r\nMAXCODEY=-12x\r\nWORKDLL=1\r\nCELLS=2\r\n"
                   "ZOOM=OFF\r\nADAPT=ON\r\nBLOCK= +400\r\n"));
    WriteSeed("key_file", "texts", Text("ERROR=Error\nWARNING=Warning\n=empty key\nnovalue\n"));
}

void Codewords() {
    const std::string texts[] = {"Hello, World 2024", "ABC123", "a<b>c*d", "\x80\xff binary"};
    const int modes[] = {ecc200::kEncodeAscii, ecc200::kEncodeC40,     ecc200::kEncodeText,
                         ecc200::kEncodeX12,   ecc200::kEncodeEdifact, ecc200::kEncodeBase256};
    // Counts only the pairs of text and mode that encode; a text the mode cannot express is passed
    // over, leaving no gap in the stream numbers.
    int n = 0;
    for (const std::string& text : texts)
        for (const int mode : modes)
            if (auto cw = ecc200::EncodeText(text, mode)) {
                // Padding to three codewords past the text's own length puts the end of the data
                // inside the stream, not at its end.
                ecc200::PadCodewords(*cw, cw->Length + 3);
                const auto held = cw->Held();
                WriteSeed("decode_codewords", "stream" + std::to_string(++n),
                          Bytes(held.begin(), held.end()));
            }
}

void SymbolMatrices() {
    const struct {
        const char* text;
        int index;
    } symbols[] = {{"123456", 0}, {"Matrix of modules", 4}, {"rect", 24}};
    for (const auto& s : symbols) {
        ecc200::ENCODE_REQUEST request;
        // The size is requested explicitly so that the matrix matches the index stored in the
        // seed's first byte.
        request.Rows = ecc200::ECC200_SIZES[s.index].SymbolRows;
        request.Columns = ecc200::ECC200_SIZES[s.index].SymbolColumns;
        int error = 0;
        const auto encoded = ecc200::EncodeSymbol(request, s.text, error);
        if (!encoded)
            throw std::runtime_error("seed matrix not encoded");
        Bytes bytes{uint8_t(s.index), 1};
        bytes.insert(bytes.end(), encoded->Symbol.Modules.begin(), encoded->Symbol.Modules.end());
        WriteSeed("decode_symbol", "size" + std::to_string(s.index), bytes);
    }
}

void EncodeRequests() {
    WriteSeed("encode", "ascii_auto", Bytes{0, 0, 2, 'H', 'i', ' ', '4', '2'});
    WriteSeed("encode", "c40_size5", Bytes{1, 5, 3, 'A', 'B', 'C', ' ', '1', '2', '3'});
    WriteSeed("encode", "edifact", Bytes{4, 0, 1, 'E', 'D', 'I', '.', '>', '?'});
    WriteSeed("encode", "base256", Bytes{5, 30, 4, 0x80, 0xfe, 'x', 0x01});
}

// The layout of fuzz_drawing_sizes.cpp: rows and columns less one, module size, quiet zone and
// dpi as big-endian signed 16-bit numbers, module tenths of a millimetre, format, module bits.
Bytes DrawingRequest(int rows, int columns, int16_t module, int16_t quiet, int16_t dpi,
                     uint8_t tenthsMm, uint8_t format) {
    Bytes b{uint8_t(rows - 1), uint8_t(columns - 1)};
    // Negative values go out in two's complement: 300 is 01 2c, -300 is fe d4 and -1 is ff ff.
    for (const int16_t value : {module, quiet, dpi}) {
        b.push_back(uint8_t(uint16_t(value) >> 8));
        b.push_back(uint8_t(value));
    }
    b.insert(b.end(), {tenthsMm, format});
    // A fixed pattern of 64 bytes, whatever the size: 512 bits, far fewer than the 20736 modules
    // of a 144 x 144 request. The products wrap at 256, and the odd factor keeps the bytes
    // distinct.
    for (int i = 0; i < 64; ++i)
        b.push_back(uint8_t(i * 37 + 11));
    return b;
}

// Ordinary requests are mixed with extreme and out-of-range ones, such as 255 modules of 100, a
// module size of -1, a quiet zone of 101 and a dpi of -300.
void DrawingSizes() {
    WriteSeed("drawing_sizes", "small_png", DrawingRequest(10, 10, 4, 2, 0, 0, 0));
    WriteSeed("drawing_sizes", "wide_thin_bmp", DrawingRequest(1, 255, 100, 0, 300, 0, 1));
    WriteSeed("drawing_sizes", "wide_quiet_bmp", DrawingRequest(1, 200, 100, 30, 0, 0, 1));
    WriteSeed("drawing_sizes", "largest_refused_svg", DrawingRequest(144, 144, 100, 100, 0, 0, 2));
    WriteSeed("drawing_sizes", "bad_module_size", DrawingRequest(12, 12, -1, 2, 0, 0, 0));
    WriteSeed("drawing_sizes", "bad_quiet_zone", DrawingRequest(12, 12, 8, 101, 0, 0, 0));
    WriteSeed("drawing_sizes", "svg_mm", DrawingRequest(26, 64, 4, 1, 600, 5, 2));
    WriteSeed("drawing_sizes", "negative_mm", DrawingRequest(8, 18, 4, 2, 0, 255, 2));
    WriteSeed("drawing_sizes", "dpi_out_of_range", DrawingRequest(16, 16, 4, 2, -300, 0, 0));
}

// The layout of fuzz_encode_stdin.cpp: an options byte (1 --raw, 2 Aztec), then the input.
void EncodeInputs() {
    const auto input = [](uint8_t options, const std::string& text) {
        Bytes b{options};
        b.insert(b.end(), text.begin(), text.end());
        return b;
    };
    WriteSeed("encode_stdin", "hello_dm", input(0, "Hello, tavlin!"));
    WriteSeed("encode_stdin", "hello_aztec", input(2, "Hello, tavlin!"));
    // The literal is split because a hex escape takes every hex digit after it: the e would
    // otherwise join \x9f. The next seed is split before cd for the same reason.
    WriteSeed("encode_stdin", "utf8_eci",
              input(0, "Gr\xc3\xbc\xc3\x9f"
                       "e \xe2\x82\xac \xe2\x9c\x93"));
    // ed a0 80 would be the surrogate U+D800, which UTF-8 does not allow.
    WriteSeed("encode_stdin", "invalid_utf8",
              input(0, "ab\xed\xa0\x80"
                       "cd"));
    // c0 af spells a slash in two bytes where one is enough, a form UTF-8 forbids.
    WriteSeed("encode_stdin", "overlong", input(0, "\xc0\xaf"));
    // The length is given because construction from the bare literal would stop at the NUL and
    // keep only the A.
    WriteSeed("encode_stdin", "raw_nul", input(1, std::string("A\0B\xff", 4)));
    // 8192 and 8193 digits form a pair one byte apart, on either side of the limit the names refer
    // to; the options byte is not counted.
    WriteSeed("encode_stdin", "digits_at_limit", input(0, std::string(8192, '7')));
    WriteSeed("encode_stdin", "one_past_limit", input(0, std::string(8193, '7')));
    WriteSeed("encode_stdin", "empty", input(0, ""));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    // Must come before the writers, which all build on this folder. They do not depend on one
    // another's output, but an exception from one is not caught here, so the sets after it are not
    // written.
    seedRoot = argv[1];
    DataMatrixPictures();
    AztecPictures();
    PictureFiles();
    DfFiles();
    KeyFiles();
    Codewords();
    SymbolMatrices();
    EncodeRequests();
    DrawingSizes();
    EncodeInputs();
    return 0;
}
