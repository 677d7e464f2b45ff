// SPDX-License-Identifier: Apache-2.0
#include "tavlin/exif_orientation.h"

#include <fstream>
#include <vector>

namespace tavlin {
namespace {

// Reads the Exif orientation, 1 to 8, from a JPEG file and turns pictures upright by it.
// ExifOrientation walks the marker segments to the Exif one and TiffOrientation looks up the entry
// in it; whatever is absent or malformed gives 1, meaning the picture stays as stored. Oriented
// and OrientedGray then fill the turned picture pixel by pixel, both asking StoredPixelOf where
// each shown pixel comes from.
constexpr size_t kHeadBytes = 1 << 17; // the APP1 segment precedes the picture data

struct Reader {
    std::span<const uint8_t> bytes;
    bool littleEndian = false;

    // Compares n with the bytes left instead of adding at + n, which could wrap for a huge offset.
    // U16 and U32 do no check, so callers must ask here first.
    bool Has(size_t at, size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    unsigned U16(size_t at) const {
        // The bytes 01 12 read as 0x0112 in big-endian order and as 0x1201 in little-endian order.
        return littleEndian ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1];
    }
    uint32_t U32(size_t at) const {
        const uint32_t a = U16(at), b = U16(at + 2);
        return littleEndian ? a | b << 16 : a << 16 | b;
    }
};

// The orientation entry of IFD0 in a TIFF structure (the body of the Exif APP1 segment).
int TiffOrientation(std::span<const uint8_t> tiff) {
    Reader r{tiff};
    // The TIFF header takes 8 bytes: byte order mark, the number 42 and the offset of the first
    // directory.
    if (!r.Has(0, 8))
        return 1;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        r.littleEndian = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    if (r.U16(2) != 42)
        return 1;
    // The offset counts from the start of the TIFF structure, not of the JPEG file, and may point
    // anywhere, hence the check that follows.
    const size_t ifd = r.U32(4);
    if (!r.Has(ifd, 2))
        return 1;
    const unsigned entries = r.U16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the 2-byte count: tag, type, value count, then a 4-byte value
        // field at offset 8.
        const size_t entry = ifd + 2 + 12 * static_cast<size_t>(i);
        if (!r.Has(entry, 12))
            return 1;
        if (r.U16(entry) == 0x0112 && r.U16(entry + 2) == 3) { // Orientation, SHORT
            // A SHORT sits in the first two bytes of the value field in either byte order, so a
            // 16-bit read is right for both.
            const unsigned value = r.U16(entry + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

} // namespace

int ExifOrientation(std::span<const uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return 1;
    size_t at = 2;
    // Marker segments up to the start of scan: FF, marker, 2-byte length (itself included).
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        const uint8_t marker = b[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        // JPEG lengths are big-endian, whatever byte order the TIFF structure inside declares.
        const size_t length = static_cast<size_t>(b[at + 2]) << 8 | b[at + 3];
        // A length below 2 could not even cover its own field. A segment reaching past the buffer
        // ends the search as well.
        if (length < 2 || at + 2 + length > b.size())
            break;
        const std::span<const uint8_t> body = b.subspan(at + 4, length - 2);
        static constexpr uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
        // APP1 segments may carry other data than Exif, so one without this signature is skipped
        // and the walk goes on.
        if (marker == 0xE1 && body.size() > sizeof kExif &&
            std::equal(std::begin(kExif), std::end(kExif), body.begin()))
            return TiffOrientation(body.subspan(sizeof kExif));
        at += 2 + length;
    }
    return 1;
}

int ExifOrientationOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Only a JPEG file carries the orientation here; any other picture is not read further.
    std::vector<uint8_t> head(2);
    in.read(reinterpret_cast<char*>(head.data()), 2);
    if (in.gcount() != 2 || head[0] != 0xFF || head[1] != 0xD8)
        return 1;
    head.resize(kHeadBytes);
    in.read(reinterpret_cast<char*>(head.data()) + 2, static_cast<std::streamsize>(kHeadBytes - 2));
    // A file shorter than the buffer ends the read early; trimming to the bytes received keeps the
    // zero filling out of the search.
    head.resize(2 + static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return ExifOrientation(head);
}

namespace {

// The stored pixel shown at (x, y) of a turned picture, both counted from the top left; w and
// h are the stored picture's size.
void StoredPixelOf(int orientation, int x, int y, int w, int h, int& sx, int& sy) {
    // Orientation 6 with a stored picture 4 wide and 3 high: the shown top left pixel (0, 0) comes
    // from stored (0, 2), the bottom left one.
    sx = x;
    sy = y;
    switch (orientation) {
    case 2:
        sx = w - 1 - x;
        break;
    case 3:
        sx = w - 1 - x;
        sy = h - 1 - y;
        break;
    case 4:
        sy = h - 1 - y;
        break;
    case 5:
        sx = y;
        sy = x;
        break;
    case 6:
        sx = y;
        sy = h - 1 - x;
        break;
    case 7:
        sx = w - 1 - y;
        sy = h - 1 - x;
        break;
    case 8:
        sx = w - 1 - y;
        sy = x;
        break;
    default:
        break;
    }
}

} // namespace

Picture24 Oriented(Picture24 picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.Empty())
        return picture;
    const int w = picture.Width, h = picture.Height;
    // Orientations 5 to 8 exchange rows and columns, so the result's width is the stored height.
    const bool swapped = orientation >= 5;
    Picture24 out = Picture24::Blank(swapped ? h : w, swapped ? w : h);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            int sx = 0, sy = 0;
            StoredPixelOf(orientation, x, y, w, h, sx, sy);
            // Picture24 keeps its bottom row first while StoredPixelOf counts from the top, so the
            // row is flipped on both the reading and the writing side.
            const unsigned char* from = picture.Pixel(sx, h - 1 - sy);
            unsigned char* to = out.Pixel(x, out.Height - 1 - y);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    return out;
}

// Takes one byte per pixel, top row first and without row padding, so topDown must hold width *
// height bytes. width and height are updated to the turned size, and stay untouched when the
// picture is returned as it came.
std::vector<uint8_t> OrientedGray(std::vector<uint8_t> topDown, int& width, int& height,
                                  int orientation) {
    if (orientation < 2 || orientation > 8 || width <= 0 || height <= 0)
        return topDown;
    const int w = width, h = height;
    const bool swapped = orientation >= 5;
    const int outWidth = swapped ? h : w, outHeight = swapped ? w : h;
    std::vector<uint8_t> out(topDown.size());
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x) {
            int sx = 0, sy = 0;
            StoredPixelOf(orientation, x, y, w, h, sx, sy);
            out[static_cast<size_t>(y) * outWidth + x] = topDown[static_cast<size_t>(sy) * w + sx];
        }
    width = outWidth;
    height = outHeight;
    return out;
}

} // namespace tavlin
