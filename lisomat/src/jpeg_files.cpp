// SPDX-License-Identifier: Apache-2.0
// JPEG pictures through libjpeg. libjpeg reports errors through its error manager, whose exit
// here is a longjmp; so, as for PNG, the decoding runs in a function that keeps its state in
// one plain record and owns no C++ object across the jump.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "image_layout.h"
#include "picture_codecs.h"
#include "picture_limits.h"

namespace lisomat {
namespace {

struct QuietErrors {
    jpeg_error_mgr Manager; // first, so that the library's pointer to it is one to this
    std::jmp_buf Jump;
};

[[noreturn]] void FailQuietly(j_common_ptr info) {
    std::longjmp(reinterpret_cast<QuietErrors*>(info->err)->Jump, 1);
}
// Warnings (a file cut short, damaged entropy data) leave what could be decoded, as other
// viewers show it; nothing is printed.
void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

struct JpegJob {
    jpeg_decompress_struct Info;
    QuietErrors Errors;
    unsigned char* Row = nullptr;
    bool Gray = false; // gray levels wanted, not 24-bit pixels
    IMG Out;
};

void MakeQuiet(JpegJob& job) {
    job.Info.err = jpeg_std_error(&job.Errors.Manager);
    job.Errors.Manager.error_exit = FailQuietly;
    job.Errors.Manager.emit_message = IgnoreMessage;
    job.Errors.Manager.output_message = IgnoreOutput;
}

// Adobe's CMYK files hold inverted samples (the APP14 marker says so, and libjpeg reports
// it); others hold plain ones. Ink over white, with black added, as leptonica converts.
void StoreCmyk(const unsigned char* in, bool inverted, unsigned char* out) {
    int c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    out[0] = static_cast<unsigned char>(y * k / 255);
    out[1] = static_cast<unsigned char>(m * k / 255);
    out[2] = static_cast<unsigned char>(c * k / 255);
}

void StorePixel(const JpegJob& job, const unsigned char* in, unsigned char* bgr) {
    const int components = job.Info.output_components;
    if (components == 1) {
        bgr[0] = bgr[1] = bgr[2] = in[0];
    } else if (components == 3) {
        bgr[0] = in[2];
        bgr[1] = in[1];
        bgr[2] = in[0];
    } else {
        StoreCmyk(in, job.Info.saw_Adobe_marker != 0, bgr);
    }
}

// The decoded row into a row of the picture: 24-bit, or its gray levels.
void StoreRow(const JpegJob& job, unsigned char* out) {
    const unsigned char* in = job.Row;
    const int components = job.Info.output_components;
    const JDIMENSION width = job.Info.output_width;
    if (job.Gray && components == 1) {
        std::memcpy(out, in, width);
        return;
    }
    unsigned char bgr[3];
    for (JDIMENSION x = 0; x < width; ++x, in += components) {
        if (job.Gray) {
            StorePixel(job, in, bgr);
            out[x] = GrayLevelOf(bgr);
        } else {
            StorePixel(job, in, out + 3 * x);
        }
    }
}

// Whether size bytes can hold the coded picture. Huffman coding spends at least one bit on
// every 8 x 8 block of every component (its DC difference, in a sequential or a progressive
// first scan); a header claiming gigapixels over a few hundred bytes would otherwise cost
// the whole picture's memory and time before the decoder notices the data ran out.
// Arithmetic coding, which can spend less, is not bounded so.
bool CanHoldPicture(const jpeg_decompress_struct& info, size_t size) {
    if (info.arith_code)
        return true;
    uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return blocks / 8 <= size;
}

bool RunDecode(JpegJob* job, const uint8_t* data, size_t size) {
    if (setjmp(job->Errors.Jump) != 0)
        return false;
    jpeg_create_decompress(&job->Info);
    jpeg_mem_src(&job->Info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&job->Info, TRUE) != JPEG_HEADER_OK ||
        !PictureSizeAllowed(job->Info.image_width, job->Info.image_height) ||
        !CanHoldPicture(job->Info, size))
        return false;
    switch (job->Info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        job->Info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        job->Info.out_color_space = JCS_CMYK;
        break;
    default:
        job->Info.out_color_space = JCS_RGB;
        break;
    }
    jpeg_start_decompress(&job->Info);
    const JDIMENSION width = job->Info.output_width, height = job->Info.output_height;
    const int components = job->Info.output_components;
    if (components != 1 && components != 3 && components != 4)
        return false;
    job->Out = NewImage(width, height, job->Gray);
    job->Row = static_cast<unsigned char*>(std::malloc(size_t(width) * size_t(components)));
    if (job->Out.Data == nullptr || job->Row == nullptr)
        return false;
    while (job->Info.output_scanline < height) {
        const int y = static_cast<int>(job->Info.output_scanline);
        JSAMPROW row = job->Row;
        if (jpeg_read_scanlines(&job->Info, &row, 1) != 1)
            return false;
        StoreRow(*job, RowOf(job->Out, static_cast<int>(height) - 1 - y));
        ClearRowPadding(job->Out, static_cast<int>(height) - 1 - y);
    }
    jpeg_finish_decompress(&job->Info);
    return true;
}

bool RunHeader(JpegJob* job, std::FILE* file, PictureSize* size) {
    if (setjmp(job->Errors.Jump) != 0)
        return false;
    jpeg_create_decompress(&job->Info);
    jpeg_stdio_src(&job->Info, file);
    if (jpeg_read_header(&job->Info, TRUE) != JPEG_HEADER_OK || job->Info.image_width == 0 ||
        job->Info.image_height == 0)
        return false;
    *size = {static_cast<int>(job->Info.image_width), static_cast<int>(job->Info.image_height)};
    return true;
}

} // namespace

bool IsJpegFile(FileBytes bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

bool ReadJpegSize(std::FILE* file, PictureSize& size) {
    JpegJob job{};
    MakeQuiet(job);
    const bool read = RunHeader(&job, file, &size);
    jpeg_destroy_decompress(&job.Info);
    return read;
}

IMG DecodeJpeg(FileBytes bytes, bool gray) {
    JpegJob job{};
    job.Gray = gray;
    MakeQuiet(job);
    const bool decoded = RunDecode(&job, bytes.data(), bytes.size());
    jpeg_destroy_decompress(&job.Info);
    std::free(job.Row);
    if (!decoded) {
        FreePixels(job.Out.Data);
        return IMG{};
    }
    return job.Out;
}

} // namespace lisomat
