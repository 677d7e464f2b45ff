// The pages of a TIFF file found by walking its directories (TIFF 6.0, section 2) without
// decoding anything: counting them and checking a page's claimed size cost a few reads per
// page, where libtiff reads every tag of every directory each time it seeks a page.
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

// Walks the chain of directories, calling visit(offset, index) for each until it returns
// false; a chain that loops back (found by a second walker at half speed) ends where it
// would repeat. The number of directories visited.
template <class Visit> int WalkDirectories(const TiffReader& tiff, Visit visit) {
    std::optional<uint32_t> offset = tiff.U32(4), slow = offset;
    int pages = 0;
    while (offset && *offset != 0) {
        if (!tiff.U16(*offset) || !visit(*offset, pages))
            break;
        ++pages;
        offset = tiff.Next(*offset);
        if (pages % 2 == 0)
            slow = tiff.Next(*slow);
        if (offset && slow && *offset == *slow && *offset != 0)
            break;
    }
    return pages;
}

} // namespace

int TiffPageCount(FileBytes bytes) {
    if (!IsTiffFile(bytes))
        return 0;
    return WalkDirectories(TiffReader(bytes), [](uint32_t, int) { return true; });
}

std::optional<TiffPage> FindTiffPage(FileBytes bytes, int page) {
    if (!IsTiffFile(bytes) || page < 0)
        return std::nullopt;
    const TiffReader tiff(bytes);
    std::optional<TiffPage> found;
    WalkDirectories(tiff, [&](uint32_t offset, int index) {
        if (index < page)
            return true;
        TiffPage p;
        p.DirectoryOffset = offset;
        p.NextFieldOffset = offset + 2 + uint64_t(tiff.U16(offset).value_or(0)) * kEntryBytes;
        p.Width = tiff.Tag(offset, kImageWidth, 0);
        p.Height = tiff.Tag(offset, kImageLength, 0);
        p.BitsPerPixel =
            uint64_t(tiff.Tag(offset, kBitsPerSample, 1)) * tiff.Tag(offset, kSamplesPerPixel, 1);
        p.Compressed = tiff.Tag(offset, kCompression, 1) != 1;
        found = p;
        return false;
    });
    return found;
}

std::vector<uint8_t> TiffOfOnePage(FileBytes bytes, const TiffPage& page) {
    std::vector<uint8_t> single(bytes.begin(), bytes.end());
    if (page.NextFieldOffset + 4 > single.size())
        return {};
    const bool little = single[0] == 'I';
    const auto put = [&](uint64_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            single[at + uint64_t(i)] = uint8_t(value >> (little ? 8 * i : 24 - 8 * i));
    };
    put(4, page.DirectoryOffset);
    put(page.NextFieldOffset, 0);
    return single;
}

} // namespace lisomat
