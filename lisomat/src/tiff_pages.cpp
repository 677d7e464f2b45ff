// SPDX-License-Identifier: Apache-2.0
// The pages of a TIFF file found by walking its directories (TIFF 6.0, section 2) without
// decoding anything: finding them costs two reads per page, once per file, where libtiff
// reads every tag of every directory each time it seeks a page.
#include <cstdint>
#include <optional>
#include <vector>

#include "picture_codecs.h"

namespace lisomat {
namespace {

constexpr uint16_t kImageWidth = 256;
constexpr uint16_t kImageLength = 257;
constexpr uint16_t kBitsPerSample = 258;
constexpr uint16_t kCompression = 259;
constexpr uint16_t kSamplesPerPixel = 277;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr size_t kEntryBytes = 12;

class TiffReader {
  public:
    explicit TiffReader(FileBytes bytes) : bytes_(bytes), little_(bytes[0] == 'I') {}

    std::optional<uint32_t> U16(uint64_t at) const {
        if (at + 2 > bytes_.size())
            return std::nullopt;
        return little_ ? bytes_[at] | bytes_[at + 1] << 8 : bytes_[at] << 8 | bytes_[at + 1];
    }
    std::optional<uint32_t> U32(uint64_t at) const {
        const auto low = U16(at + (little_ ? 0 : 2)), high = U16(at + (little_ ? 2 : 0));
        if (!low || !high)
            return std::nullopt;
        return *high << 16 | *low;
    }
    // The directory after the one at offset (0: none); nothing when the file ends first.
    std::optional<uint32_t> Next(uint32_t offset) const {
        const auto count = U16(offset);
        if (!count)
            return std::nullopt;
        return U32(uint64_t(offset) + 2 + uint64_t(*count) * kEntryBytes);
    }
    // The first value of a SHORT or LONG tag held in its entry, or fallback.
    uint32_t Tag(uint32_t offset, uint16_t tag, uint32_t fallback) const {
        const uint32_t count = U16(offset).value_or(0);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entry = uint64_t(offset) + 2 + uint64_t(i) * kEntryBytes;
            if (U16(entry) != tag)
                continue;
            const auto type = U16(entry + 2);
            if (type == kTypeShort)
                return U16(entry + 8).value_or(fallback);
            if (type == kTypeLong)
                return U32(entry + 8).value_or(fallback);
            return fallback;
        }
        return fallback;
    }

  private:
    FileBytes bytes_;
    bool little_;
};

} // namespace

std::vector<uint32_t> TiffDirectories(FileBytes bytes) {
    std::vector<uint32_t> directories;
    if (!IsTiffFile(bytes))
        return directories;
    // A chain that loops back (found by a second walker at half speed) ends where it would
    // repeat; one that goes on is cut at kMaxTiffPages.
    const TiffReader tiff(bytes);
    std::optional<uint32_t> offset = tiff.U32(4), slow = offset;
    while (offset && *offset != 0 && tiff.U16(*offset) && directories.size() < kMaxTiffPages) {
        directories.push_back(*offset);
        offset = tiff.Next(*offset);
        if (directories.size() % 2 == 0)
            slow = tiff.Next(*slow);
        if (offset && slow && *offset == *slow)
            break;
    }
    return directories;
}

TiffPage DescribeTiffPage(FileBytes bytes, uint32_t directory) {
    const TiffReader tiff(bytes);
    TiffPage p;
    p.DirectoryOffset = directory;
    p.NextFieldOffset = directory + 2 + uint64_t(tiff.U16(directory).value_or(0)) * kEntryBytes;
    p.Width = tiff.Tag(directory, kImageWidth, 0);
    p.Height = tiff.Tag(directory, kImageLength, 0);
    p.BitsPerPixel =
        uint64_t(tiff.Tag(directory, kBitsPerSample, 1)) * tiff.Tag(directory, kSamplesPerPixel, 1);
    p.Compression = tiff.Tag(directory, kCompression, 1);
    return p;
}

} // namespace lisomat
