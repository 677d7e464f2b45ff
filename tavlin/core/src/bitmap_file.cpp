// SPDX-License-Identifier: Apache-2.0
#include "tavlin/bitmap_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tavlin/safe_output_file.h"

namespace tavlin {
namespace {

// Writes a 24-bit picture as an uncompressed BMP file: two headers, 54 bytes together, then the
// pixel rows just as they lie in memory. WriteBitmap checks the picture, has Headers build the
// header bytes and returns a failure as text, or an empty string on success. SaveBitmapFile runs
// it through WriteFileSafely and reduces that text to a bool.
constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// dpi in dots per metre, the unit of the bitmap header; 72 dpi when none is stated.
std::uint32_t DotsPerMetre(int dpi) {
    // 72 dpi gives 72 / 0.0254 = 2834.6, rounded to 2835; zero and negative values give the same.
    return static_cast<std::uint32_t>(std::lround((dpi > 0 ? dpi : 72) / 0.0254));
}

std::string Headers(const Picture24& picture, std::uint32_t pixelBytes, int dpi) {
    std::string out;
    out += "BM";
    // The sum cannot wrap, since WriteBitmap refuses larger pixel data first. A 2 by 2 picture has
    // rows of 8 bytes, so pixelBytes is 16 and the file size 70.
    PutU32(out, kFileHeaderBytes + kInfoHeaderBytes + pixelBytes);
    PutU32(out, 0);
    PutU32(out, kFileHeaderBytes + kInfoHeaderBytes);
    PutU32(out, kInfoHeaderBytes);
    PutU32(out, static_cast<std::uint32_t>(picture.Width));
    PutU32(out, static_cast<std::uint32_t>(picture.Height)); // positive: bottom row first
    PutU16(out, 1);                                          // planes
    PutU16(out, 24);                                         // bits per pixel
    PutU32(out, 0);                                          // no compression
    PutU32(out, pixelBytes);
    PutU32(out, DotsPerMetre(dpi));
    PutU32(out, DotsPerMetre(dpi));
    PutU32(out, 0);
    PutU32(out, 0);
    return out;
}

} // namespace

std::string BitmapSaveName(const std::string& chosenName) {
    const std::string suffix = ".bmp";
    if (chosenName.size() >= suffix.size()) {
        bool same = true;
        for (std::size_t i = 0; i < suffix.size(); ++i) {
            // Held as unsigned char because std::tolower is undefined for negative values, which
            // bytes above 0x7F would give where char is signed.
            const unsigned char c = chosenName[chosenName.size() - suffix.size() + i];
            same = same && std::tolower(c) == suffix[i];
        }
        if (same)
            return chosenName;
    }
    return chosenName + suffix;
}

std::string WriteBitmap(std::FILE* stream, const Picture24& picture, int dpi) {
    // The rows go out without being repacked, so they must already have the padding to four bytes
    // that the format asks for.
    if (picture.Empty() || picture.LineBytes != Pad4(3 * picture.Width) ||
        picture.Bits.size() < static_cast<std::size_t>(picture.LineBytes) * picture.Height)
        return "no picture to write";
    // The file's size fields hold 32 bits.
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(picture.LineBytes) * picture.Height;
    if (pixelBytes > UINT32_MAX - kFileHeaderBytes - kInfoHeaderBytes)
        return "the picture is too large for a BMP file";
    const std::string headers = Headers(picture, static_cast<std::uint32_t>(pixelBytes), dpi);
    errno = 0;
    // The flush belongs to the check: a full disk may show up when the buffered bytes leave, not
    // in fwrite. errno was cleared above so that a stale value is not reported as the cause.
    if (std::fwrite(headers.data(), 1, headers.size(), stream) != headers.size() ||
        std::fwrite(picture.Bits.data(), 1, pixelBytes, stream) != pixelBytes ||
        std::fflush(stream) != 0)
        return errno != 0 ? std::strerror(errno) : "cannot write the BMP file";
    return {};
}

bool SaveBitmapFile(const std::string& path, const Picture24& picture, int dpi) {
    return WriteFileSafely(path,
                           [&](std::FILE* stream) { return WriteBitmap(stream, picture, dpi); })
        .empty();
}

} // namespace tavlin
