// SPDX-License-Identifier: Apache-2.0
// DF files: the bitmap file format restricted to uncompressed 24-bit pictures, read and
// written directly. All header fields are little-endian.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"
#include "picture_limits.h"

namespace lisomat {

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileClose>;

// Sequential little-endian reader; any short read makes it fail for good.
class HeaderReader {
  public:
    explicit HeaderReader(std::FILE* file) : file_(file) {}
    bool Ok() const { return ok_; }
    uint32_t U(int bytes) {
        unsigned char b[4] = {0, 0, 0, 0};
        if (ok_ && std::fread(b, 1, size_t(bytes), file_) != size_t(bytes))
            ok_ = false;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t S32() { return static_cast<int32_t>(U(4)); }
    void Skip(int bytes) {
        for (; bytes > 0; bytes -= 4)
            U(std::min(bytes, 4));
    }

  private:
    std::FILE* file_;
    bool ok_ = true;
};

struct DfHeader {
    uint32_t rowOffset = 0;
    int32_t width = 0, height = 0;
};

// Reads and checks the header fields in file order; false as soon as a check fails or the
// file ends.
bool ReadDfHeader(std::FILE* file, DfHeader* header) {
    HeaderReader in(file);
    if (in.U(1) != 'B' || in.U(1) != 'M')
        return false;
    in.Skip(8); // file size and reserved words
    header->rowOffset = in.U(4);
    in.Skip(4); // information header size
    header->width = in.S32();
    header->height = in.S32();
    in.U(2); // planes
    const uint32_t bitsPerPixel = in.U(2);
    const uint32_t compression = in.U(4);
    in.U(4); // pixel byte count
    return in.Ok() && header->rowOffset != 0 && header->width != 0 && header->height != 0 &&
           bitsPerPixel == 24 && compression == 0;
}

void PutLE(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::array<unsigned char, kHeaderBytes> MakeDfHeader(int width, int height, int lineBytes) {
    std::array<unsigned char, kHeaderBytes> h{};
    const uint32_t pixelBytes = uint32_t(lineBytes) * uint32_t(height);
    h[0] = 'B';
    h[1] = 'M';
    PutLE(&h[2], kHeaderBytes + pixelBytes, 4);
    PutLE(&h[10], kHeaderBytes, 4);
    PutLE(&h[14], kInfoHeaderBytes, 4);
    PutLE(&h[18], uint32_t(width), 4);
    PutLE(&h[22], uint32_t(height), 4);
    PutLE(&h[26], 1, 2);
    PutLE(&h[28], 24, 2);
    PutLE(&h[34], pixelBytes, 4);
    return h;
}

// One file row: pixels as blue, green, red (a gray byte three times), padding zeroed.
void FillFileRow(const IMG& img, int y, std::vector<unsigned char>& row) {
    const unsigned char* in = RowOf(img, y);
    std::fill(row.begin() + 3 * std::ptrdiff_t(img.Width), row.end(), 0);
    if (img.Gray == 1) {
        for (int x = 0; x < img.Width; ++x)
            std::memset(&row[3 * size_t(x)], in[x], 3);
    } else {
        std::memcpy(row.data(), in, 3 * size_t(img.Width));
    }
}

} // namespace

// A negative height marks rows stored top-down; they are read and then put bottom row first
// like every other picture. A negative width, or a size beyond the library's limit, is
// refused. Rows missing from a short file are left black (0).
IMG OpenDF(const char* path) {
    if (path == nullptr || *path == '\0')
        return IMG{};
    FileHandle file(std::fopen(path, "rb"));
    DfHeader header;
    if (!file || !ReadDfHeader(file.get(), &header))
        return IMG{};
    const bool topDown = header.height < 0;
    const int64_t height = topDown ? -int64_t(header.height) : header.height;
    if (header.width < 0 || !PictureSizeAllowed(header.width, height))
        return IMG{};
    IMG img = NewImage(header.width, height, false);
    if (img.Data == nullptr)
        return IMG{};
    const size_t bytes = size_t(img.LineBytes) * size_t(img.Height);
    size_t got = 0;
    if (std::fseek(file.get(), long(header.rowOffset), SEEK_SET) == 0)
        got = std::fread(img.Data, 1, bytes, file.get());
    std::memset(img.Data + got, 0, bytes - got);
    if (topDown)
        UpDownImage(img);
    img.Valid = 1;
    return img;
}

// Written row by row from the picture itself: gray bytes become three equal bytes, and the
// rows get the file's padding whatever the record's LineBytes. An invalid picture or a
// failed write gives 1 like a file that cannot be created.
int SaveDF(const char* path, IMG img) {
    if (path == nullptr || img.Valid != 1 || !HoldsPixels(img) ||
        !PictureSizeAllowed(img.Width, img.Height))
        return 1;
    FileHandle file(std::fopen(path, "wb"));
    if (!file)
        return 1;
    const int lineBytes = static_cast<int>(PaddedRow(3 * int64_t(img.Width)));
    std::vector<unsigned char> row;
    try {
        row.resize(size_t(lineBytes));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    const auto header = MakeDfHeader(img.Width, img.Height, lineBytes);
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    for (int y = 0; written && y < img.Height; ++y) {
        FillFileRow(img, y, row);
        written = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
    }
    const bool closed = std::fclose(file.release()) == 0;
    return written && closed ? 0 : 1;
}

} // namespace lisomat
