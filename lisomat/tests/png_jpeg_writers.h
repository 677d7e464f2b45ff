// SPDX-License-Identifier: Apache-2.0
// PNG and JPEG files of every colour type the decoders meet, written through libpng and
// libjpeg in memory for the picture-file tests.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace fixtures {

struct PngLayout {
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette = {};     // PNG_COLOR_TYPE_PALETTE
    std::vector<png_byte> paletteAlpha = {}; // tRNS of a palette
    bool grayTransparent = false;            // tRNS of a gray picture: level 0 is transparent
    int compressionLevel = -1;               // zlib's 0..9; -1 libpng's default
};

// rows: top row first, samples as the layout packs them (16-bit ones big-endian).
inline std::vector<unsigned char> WritePngBytes(int width, int height, const PngLayout& layout,
                                                std::vector<std::vector<unsigned char>> rows) {
    std::vector<unsigned char> out;
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
            auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), layout.bitDepth,
                 layout.colourType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()),
                     nullptr);
    png_color_16 transparentGray{};
    if (layout.grayTransparent)
        png_set_tRNS(png, info, nullptr, 0, &transparentGray);
    if (layout.compressionLevel >= 0)
        png_set_compression_level(png, layout.compressionLevel);
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct JpegLayout {
    J_COLOR_SPACE inputSpace = JCS_RGB; // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
    bool progressive = false;
};

struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// rows: top row first, 1, 3 or 4 samples per pixel as the input space has.
inline std::vector<unsigned char> WriteJpegBytes(int width, int height, const JpegLayout& layout,
                                                 std::vector<std::vector<unsigned char>> rows) {
    jpeg_compress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegFailure*>(c->err)->jump, 1);
    };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.in_color_space = layout.inputSpace;
    info.input_components =
        layout.inputSpace == JCS_GRAYSCALE ? 1 : (layout.inputSpace == JCS_CMYK ? 4 : 3);
    jpeg_set_defaults(&info); // CMYK is written with Adobe's marker
    jpeg_set_quality(&info, 90, TRUE);
    if (layout.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (auto& row : rows) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<unsigned char> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace fixtures
