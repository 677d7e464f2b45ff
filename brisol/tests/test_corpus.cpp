// Reading rate on the labelled Aztec pictures: the program's default preparation (gray,
// threshold 123) and the best of a few threshold levels. The counts are recorded as test
// properties and printed; the floors only catch a reader that stopped reading. A reading
// with the wrong text fails whatever the counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "recognize_helpers.h"

namespace brisol::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// UTF-8 text as ISO-8859-1 bytes (the symbology's default character set); empty when the
// text holds characters beyond it.
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            return "";
        }
    }
    return out;
}

struct Sample {
    fs::path picture;
    std::vector<std::string> accepted; // byte forms that count as read
};

std::vector<Sample> Samples(const fs::path& folder) {
    std::vector<Sample> out;
    if (!fs::is_directory(folder))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".png")
            continue;
        Sample s{entry.path(), {}};
        auto label = entry.path();
        if (fs::exists(label.replace_extension(".bin"))) {
            s.accepted.push_back(ReadFile(label));
        } else if (fs::exists(label.replace_extension(".txt"))) {
            const std::string text = ReadFile(label);
            s.accepted.push_back(text);
            if (const std::string latin = Latin1(text); !latin.empty())
                s.accepted.push_back(latin);
        }
        if (!s.accepted.empty())
            out.push_back(s);
    }
    std::sort(out.begin(), out.end(),
              [](const Sample& a, const Sample& b) { return a.picture < b.picture; });
    return out;
}

// The prepared picture as the program makes it: gray, thresholded, bottom row first.
struct Prepared {
    std::vector<uint8_t> gray;
    int width = 0, height = 0, lineBytes = 0;
};

bool Prepare(const fs::path& path, Prepared& out) {
    lisomat::IMG colour = lisomat::OpenGraphFile(path.c_str());
    if (colour.Data == nullptr || colour.Valid == 0)
        return false;
    lisomat::IMG gray = colour.Gray == 1 ? colour : lisomat::Img24To8(colour);
    if (gray.Data != colour.Data)
        lisomat::DeleteImg(colour);
    if (gray.Data == nullptr)
        return false;
    out.width = gray.Width;
    out.height = gray.Height;
    out.lineBytes = gray.LineBytes;
    out.gray.assign(gray.Data, gray.Data + static_cast<size_t>(gray.LineBytes) * gray.Height);
    lisomat::DeleteImg(gray);
    return true;
}

bool ReadAt(const Prepared& p, int level, const Sample& s) {
    std::vector<uint8_t> pixels = p.gray;
    lisomat::IMG img{pixels.data(), p.width, p.lineBytes, p.height, 1, 1};
    lisomat::ThresholdImage(img, static_cast<unsigned char>(level), 0, 0, p.width, p.height);
    const ReadResult r = ReadPicture(std::move(pixels), p.width, p.height, p.lineBytes, true);
    if (r.code != 0)
        return false;
    // A wrong text is worse than no reading: it fails the test whatever the counts.
    const bool right = std::find(s.accepted.begin(), s.accepted.end(), r.text) != s.accepted.end();
    EXPECT_TRUE(right) << s.picture.filename() << " at level " << level << " read as \"" << r.text
                       << "\"";
    return right;
}

void CountFolder(const fs::path& folder, int defaultFloor, int bestFloor) {
    const auto samples = Samples(folder);
    if (samples.empty())
        GTEST_SKIP() << "corpus not found at " << folder;
    int atDefault = 0, atBest = 0;
    for (const Sample& s : samples) {
        Prepared p;
        if (!Prepare(s.picture, p))
            continue;
        const bool defaultRead = ReadAt(p, 123, s);
        bool bestRead = defaultRead;
        for (int level : {63, 93, 153, 183})
            bestRead = bestRead || ReadAt(p, level, s);
        atDefault += defaultRead;
        atBest += bestRead;
        std::printf("  %-40s %s%s\n", s.picture.filename().c_str(), defaultRead ? "read" : "-",
                    !defaultRead && bestRead ? " (other level)" : "");
    }
    std::printf("%s: %d of %zu read at threshold 123, %d at the best level\n",
                folder.filename().c_str(), atDefault, samples.size(), atBest);
    ::testing::Test::RecordProperty("read_at_123", atDefault);
    ::testing::Test::RecordProperty("read_at_best", atBest);
    ::testing::Test::RecordProperty("pictures", static_cast<int>(samples.size()));
    EXPECT_GE(atDefault, defaultFloor);
    EXPECT_GE(atBest, bestFloor);
}

// Floors a little under today's counts (13 and 13 of 32; 22 and 23 of 24).
TEST(Corpus, AztecPictures) {
    CountFolder(fs::path(TAVLIN_CORPUS_DIR) / "aztec", 10, 10);
}

TEST(Corpus, SyntheticAztecPictures) {
    const std::pair<const char*, int> subsets[] = {
        {"az-pure", 5}, {"az-rotate", 3}, {"az-compact", 5}, {"az-blur-noise", 5}};
    for (auto [subset, floor] : subsets)
        CountFolder(fs::path(TAVLIN_CORPUS_DIR) / "synthetic" / subset, floor, floor);
}

} // namespace
} // namespace brisol::testing
