// SPDX-License-Identifier: Apache-2.0
// libpng reports errors by longjmp: the writing runs in a function that keeps its state in one
// plain record and owns no C++ object across the jump; the rows are packed beforehand.
#include "tavlin/bilevel_png.h"

#include <png.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tavlin/safe_output_file.h"

namespace tavlin {
namespace {

[[noreturn]] void FailQuietly(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

struct PngWriteJob {
    std::FILE* File = nullptr;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    png_uint_32 PixelsPerMetre = 0; // 0: no resolution stated
    unsigned char* Rows = nullptr;  // Height rows of RowBytes bytes
    size_t RowBytes = 0;
};

bool RunWrite(PngWriteJob* job) {
    if (setjmp(png_jmpbuf(job->Png)) != 0)
        return false;
    png_init_io(job->Png, job->File);
    png_set_IHDR(job->Png, job->Info, job->Width, job->Height, 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->PixelsPerMetre > 0)
        png_set_pHYs(job->Png, job->Info, job->PixelsPerMetre, job->PixelsPerMetre,
                     PNG_RESOLUTION_METER);
    png_write_info(job->Png, job->Info);
    for (png_uint_32 y = 0; y < job->Height; ++y)
        png_write_row(job->Png, job->Rows + y * job->RowBytes);
    png_write_end(job->Png, nullptr);
    return true;
}

} // namespace

std::string WriteBilevelPng(std::FILE* stream, int width, int height, const DarkPixel& dark,
                            int dpi) {
    if (width <= 0 || height <= 0)
        return "no picture to write";
    errno = 0;
    // ISO/IEC 15948 7.2: one-bit gray samples, 0 black, packed from the high bit.
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    std::vector<unsigned char> rows(rowBytes * static_cast<size_t>(height), 0xff);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark(x, y))
                rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] &=
                    static_cast<unsigned char>(~(0x80u >> (x % 8)));
    PngWriteJob job;
    job.File = stream;
    job.Width = static_cast<png_uint_32>(width);
    job.Height = static_cast<png_uint_32>(height);
    // pHYs counts pixels per metre: 1 inch = 0.0254 m.
    job.PixelsPerMetre = dpi > 0 ? static_cast<png_uint_32>(std::lround(dpi / 0.0254)) : 0;
    job.Rows = rows.data();
    job.RowBytes = rowBytes;
    job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
    if (job.Png != nullptr)
        job.Info = png_create_info_struct(job.Png);
    const bool written = job.Info != nullptr && RunWrite(&job);
    png_destroy_write_struct(job.Png != nullptr ? &job.Png : nullptr,
                             job.Info != nullptr ? &job.Info : nullptr);
    if (written && std::fflush(stream) == 0)
        return {};
    return errno != 0 ? std::strerror(errno) : "cannot write the PNG file";
}

std::string WriteBilevelPng(const std::string& path, int width, int height, const DarkPixel& dark,
                            int dpi) {
    return WriteFileSafely(
        path, [&](std::FILE* stream) { return WriteBilevelPng(stream, width, height, dark, dpi); });
}

} // namespace tavlin
