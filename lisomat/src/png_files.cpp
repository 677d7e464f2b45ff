// SPDX-License-Identifier: Apache-2.0
// PNG pictures through libpng. libpng reports errors by longjmp, so the decoding runs in a
// function that keeps all its state in one plain record and owns no C++ object across the
// jump; what it allocated is released by its caller from that record.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "image_layout.h"
#include "picture_codecs.h"
#include "picture_limits.h"

namespace lisomat {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Errors end the decoding silently; warnings (damaged ancillary chunks) are ignored.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

struct PngJob {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Offset = 0;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    unsigned char* Rows = nullptr; // decoded rows, 3 or 4 bytes per pixel
    png_bytepp RowPointers = nullptr;
    bool Gray = false; // gray levels wanted, not 24-bit pixels
    IMG Out;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->Size - job->Offset < count)
        png_error(png, "truncated");
    std::memcpy(out, job->Data + job->Offset, count);
    job->Offset += count;
}

// One decoded pixel (gray, gray and alpha, RGB or RGBA) as blue, green, red, alpha laid on
// white.
void PixelOnWhite(const unsigned char* in, int channels, unsigned char* bgr) {
    switch (channels) {
    case 1:
        bgr[0] = bgr[1] = bgr[2] = in[0];
        break;
    case 2:
        bgr[0] = bgr[1] = bgr[2] = OnWhite(in[0], in[1]);
        break;
    case 3:
        bgr[0] = in[2];
        bgr[1] = in[1];
        bgr[2] = in[0];
        break;
    default:
        bgr[0] = OnWhite(in[2], in[3]);
        bgr[1] = OnWhite(in[1], in[3]);
        bgr[2] = OnWhite(in[0], in[3]);
        break;
    }
}

// The gray level of a decoded pixel's red, green and blue samples.
uint8_t GrayOfRgb(const unsigned char* rgb) {
    const unsigned char bgr[3] = {rgb[2], rgb[1], rgb[0]};
    return GrayLevelOf(bgr);
}

// One decoded row of gray levels, each kind of pixel in a loop of its own: photographs come
// as RGB or RGBA, and a choice per pixel costs as much as the level itself. A fully opaque
// pixel laid on white is itself, so RGBA pictures without transparency skip the blend.
void StoreGrayRow(const unsigned char* in, int channels, int width, unsigned char* out) {
    switch (channels) {
    case 1:
        std::memcpy(out, in, static_cast<size_t>(width));
        return;
    case 3:
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = GrayOfRgb(in);
        return;
    case 4:
        for (int x = 0; x < width; ++x, in += 4) {
            if (in[3] == 255) {
                out[x] = GrayOfRgb(in);
                continue;
            }
            unsigned char bgr[3];
            PixelOnWhite(in, channels, bgr);
            out[x] = GrayLevelOf(bgr);
        }
        return;
    default:
        for (int x = 0; x < width; ++x, in += channels) {
            unsigned char bgr[3];
            PixelOnWhite(in, channels, bgr);
            out[x] = GrayLevelOf(bgr);
        }
        return;
    }
}

// One decoded row (top row first) into a row of the picture: 24-bit, or its gray levels.
void StoreRow(const unsigned char* in, int channels, int width, bool gray, unsigned char* out) {
    if (gray) {
        StoreGrayRow(in, channels, width, out);
        return;
    }
    for (int x = 0; x < width; ++x, in += channels)
        PixelOnWhite(in, channels, out + 3 * x);
}

// Every colour type becomes 8-bit samples: palettes and low bit depths expanded, transparency
// chunks turned into alpha, 16-bit samples cut to their high byte. Gray pictures stay gray
// (with alpha) when gray levels are wanted, and become RGB (or RGBA) otherwise.
void AskForSamples(png_structp png, png_infop info, bool gray) {
    png_set_expand(png);
    png_set_strip_16(png);
    const png_byte colourType = png_get_color_type(png, info);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && !gray)
        png_set_gray_to_rgb(png);
}

// Whether the file can hold the picture its header claims. Its rows are deflated (RFC 1951),
// which gives at most 1032 bytes for each byte (a 258-byte match costs at least two bits): a
// header claiming gigabytes over a few hundred bytes is refused before the picture's memory
// is taken and its rows are decoded from nothing.
bool CanHoldPicture(const PngJob& job, png_uint_32 height) {
    const uint64_t rowBytes = png_get_rowbytes(job.Png, job.Info); // as stored, before expansion
    return (rowBytes + 1) * height / 1032 <= job.Size;
}

bool RunDecode(PngJob* job) {
    if (setjmp(png_jmpbuf(job->Png)) != 0)
        return false;
    png_set_read_fn(job->Png, job, ReadFromMemory);
    png_read_info(job->Png, job->Info);
    const png_uint_32 width = png_get_image_width(job->Png, job->Info);
    const png_uint_32 height = png_get_image_height(job->Png, job->Info);
    if (!PictureSizeAllowed(width, height) || !CanHoldPicture(*job, height))
        return false;
    AskForSamples(job->Png, job->Info, job->Gray);
    const int passes = png_set_interlace_handling(job->Png);
    png_read_update_info(job->Png, job->Info);
    const int channels = png_get_channels(job->Png, job->Info);
    const size_t rowBytes = png_get_rowbytes(job->Png, job->Info);
    if (channels < (job->Gray ? 1 : 3) || channels > 4 || rowBytes < size_t(channels) * width)
        return false;
    job->Out = NewImage(width, height, job->Gray);
    // Interlaced pictures arrive in passes over the whole picture; others row by row.
    const size_t heldRows = passes > 1 ? height : 1;
    job->Rows = static_cast<unsigned char*>(std::malloc(rowBytes * heldRows));
    if (job->Out.Data == nullptr || job->Rows == nullptr)
        return false;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (passes > 1) {
        job->RowPointers = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * heldRows));
        if (job->RowPointers == nullptr)
            return false;
        for (size_t y = 0; y < heldRows; ++y)
            job->RowPointers[y] = job->Rows + y * rowBytes;
        png_read_image(job->Png, job->RowPointers);
        for (int y = 0; y < h; ++y) {
            StoreRow(job->RowPointers[y], channels, w, job->Gray, RowOf(job->Out, h - 1 - y));
            ClearRowPadding(job->Out, h - 1 - y);
        }
    } else {
        for (int y = 0; y < h; ++y) {
            png_read_row(job->Png, job->Rows, nullptr);
            StoreRow(job->Rows, channels, w, job->Gray, RowOf(job->Out, h - 1 - y));
            ClearRowPadding(job->Out, h - 1 - y);
        }
    }
    png_read_end(job->Png, nullptr);
    return true;
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

bool IsPngFile(FileBytes bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

// ISO/IEC 15948 11.2.2: IHDR comes first, 13 bytes, width and height big-endian.
bool ReadPngSize(std::FILE* file, PictureSize& size) {
    unsigned char head[8 + 8 + 8];
    if (std::fread(head, 1, sizeof head, file) != sizeof head || !IsPngFile({head, 8}) ||
        BigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
    // Sizes beyond 2^31 - 1 are invalid (11.2.2) and never a picture to read.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return false;
    size = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

IMG DecodePng(FileBytes bytes, bool gray) {
    PngJob job;
    job.Gray = gray;
    job.Data = bytes.data();
    job.Size = bytes.size();
    job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
    if (job.Png != nullptr)
        job.Info = png_create_info_struct(job.Png);
    const bool decoded = job.Info != nullptr && RunDecode(&job);
    png_destroy_read_struct(job.Png != nullptr ? &job.Png : nullptr,
                            job.Info != nullptr ? &job.Info : nullptr, nullptr);
    std::free(job.RowPointers);
    std::free(job.Rows);
    if (!decoded) {
        FreePixels(job.Out.Data);
        return IMG{};
    }
    return job.Out;
}

} // namespace lisomat
