// Recognize on pictures from outside: the labelled corpus and the synthetic distortions
// (prepared as the program prepares them), and symbols written by other encoders. Records how
// many are read with the default preparation and with the best of a few threshold levels;
// asserts the clean ones by name. Skips when the corpus or the encoders are absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "corpus_pictures.h"
#include "module_contract.h"

extern "C" int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                         int* points, char* text);

namespace {

namespace fs = std::filesystem;
using corpus_pictures::Sample;

const int kLevels[] = {63, 93, 123, 153, 183};

// Recognize on the prepared picture; the decoded bytes, or nothing with the code.
bool ReadsAs(const fs::path& picture, int level, bool zoom,
             const std::vector<std::string>& accepted, int* code = nullptr) {
    const lisomat::IMG prepared = corpus_pictures::Prepare(picture.string(), level, zoom);
    if (prepared.Valid != 1)
        return false;
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    const int result =
        Recognize(prepared, 0, 0, prepared.Width - 1, prepared.Height - 1, points, text);
    if (code != nullptr)
        *code = result;
    if (result != 0)
        return false;
    const std::string read = text;
    for (const std::string& a : accepted)
        if (read == a)
            return true;
    return false;
}

struct Tally {
    int total = 0;
    int atDefault = 0;
    int atBestLevel = 0;
    int withZoom = 0;
    std::set<std::string> readAtDefault;
};

Tally Count(const std::vector<Sample>& samples) {
    Tally t;
    for (const Sample& s : samples) {
        ++t.total;
        const bool atDefault =
            ReadsAs(s.picture, corpus_pictures::kDefaultLevel, false, s.accepted);
        bool anyLevel = atDefault;
        for (int level : kLevels)
            anyLevel = anyLevel || ReadsAs(s.picture, level, false, s.accepted);
        bool zoomed = anyLevel;
        for (int level : kLevels)
            zoomed = zoomed || ReadsAs(s.picture, level, true, s.accepted);
        t.atDefault += atDefault;
        t.atBestLevel += anyLevel;
        t.withZoom += zoomed;
        if (atDefault)
            t.readAtDefault.insert(s.name);
        std::printf("  %-45s default %s, best level %s, zoom %s\n", s.name.c_str(),
                    atDefault ? "read" : "-", anyLevel ? "read" : "-", zoomed ? "read" : "-");
    }
    return t;
}

void Record(const char* what, const Tally& t) {
    std::printf("%s: %d of %d read at level 123, %d at the best of levels 63-183, %d also with "
                "zoom 2\n",
                what, t.atDefault, t.total, t.atBestLevel, t.withZoom);
    testing::Test::RecordProperty(std::string(what) + "_total", t.total);
    testing::Test::RecordProperty(std::string(what) + "_default", t.atDefault);
    testing::Test::RecordProperty(std::string(what) + "_best_level", t.atBestLevel);
    testing::Test::RecordProperty(std::string(what) + "_zoom", t.withZoom);
}

const fs::path kCorpus = TAVLIN_CORPUS_DIR;

TEST(RecognizeCorpus, LabelledDataMatrixPictures) {
    const auto samples = corpus_pictures::SamplesIn(kCorpus / "datamatrix");
    if (samples.empty())
        GTEST_SKIP() << "corpus absent";
    const Tally t = Count(samples);
    Record("datamatrix", t);
    // The clean pictures: symbols with modules of several pixels and a quiet zone.
    for (const char* name :
         {"0123456789", "EDIFACT", "HelloWorld_Text_L_Kaywa",
          "HelloWorld_Text_L_Kaywa_1_error_byte", "HelloWorld_Text_L_Kaywa_2_error_byte",
          "HelloWorld_Text_L_Kaywa_3_error_byte", "HelloWorld_Text_L_Kaywa_4_error_byte",
          "abcd-26x12", "abcd-36x12", "abcd-36x16", "abcd-48x16", "abcd-52x52",
          "abcd-52x52-IDAutomation", "abcdefg", "abcdefg-64x64", "zxing_URL_L_Kayway"})
        EXPECT_TRUE(t.readAtDefault.count(name)) << name;
    // A mirrored symbol is never read.
    EXPECT_FALSE(t.readAtDefault.count("abcd-36x12-mirrored"));
}

TEST(RecognizeCorpus, SyntheticDataMatrixPictures) {
    std::vector<Sample> samples;
    for (const char* subset : {"dm-pure", "dm-rotate", "dm-scale", "dm-perspective",
                               "dm-lowcontrast", "dm-blur-noise"}) {
        const auto some = corpus_pictures::SamplesIn(kCorpus / "synthetic" / subset);
        samples.insert(samples.end(), some.begin(), some.end());
    }
    if (samples.empty())
        GTEST_SKIP() << "corpus absent";
    const Tally t = Count(samples);
    Record("synthetic", t);
    // Pure, turned and low-contrast symbols (dm-pure-s7-001 is an 8 x 18 rectangle: its
    // 8-module timing edge gives too few runs).
    for (const char* name :
         {"dm-pure-s7-000", "dm-pure-s7-002", "dm-pure-s7-003", "dm-pure-s7-004", "dm-pure-s7-005",
          "dm-rotate-s7-000", "dm-rotate-s7-001", "dm-rotate-s7-003", "dm-rotate-s7-004",
          "dm-rotate-s7-005", "dm-lowcontrast-s7-000", "dm-lowcontrast-s7-001",
          "dm-lowcontrast-s7-002", "dm-lowcontrast-s7-003", "dm-lowcontrast-s7-004"})
        EXPECT_TRUE(t.readAtDefault.count(name)) << name;
}

std::string NumberedName(const char* prefix, int number, const char* suffix) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%d%s", prefix, number, suffix);
    return name;
}

// Symbols written by other encoders, read after the default preparation. ZXingWriter picks the
// symbol size itself; the texts here give square symbols (an 8-row rectangle has too few
// timing runs to be found).
class OtherEncoders : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / NumberedName("quendil_oracle_", ::getpid(), "");
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    static bool Installed(const char* tool) {
        return ::access((std::string("/usr/bin/") + tool).c_str(), X_OK) == 0;
    }
    // Runs a command line; the texts used here hold no shell characters.
    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    fs::path folder;
};

TEST_F(OtherEncoders, DmtxwriteEverySchemeAndSeveralSizes) {
    if (!Installed("dmtxwrite"))
        GTEST_SKIP() << "dmtxwrite not installed";
    const struct {
        const char* scheme;
        const char* size;
        const char* text;
    } cases[] = {
        {"a", "s", "Hello dmtx 2024"},
        {"c", "s", "UPPER CASE 123"},
        {"t", "s", "lower case text"},
        {"x", "s", "X12 DATA 0987"},
        {"e", "s", "EDIFACT=LINE"},
        {"8", "s", "base256 bytes"},
        {"a", "12x26", "rect"},
        {"a", "16x48", "rectangle 48"},
        {"a", "64x64", "a bigger symbol with four regions"},
        {"a", "88x88", "a symbol of sixteen regions"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const fs::path text = folder / NumberedName("t", index, ".txt");
        const fs::path png = folder / NumberedName("d", index++, ".png");
        {
            std::ofstream out(text, std::ios::binary);
            out << c.text;
        }
        ASSERT_TRUE(Run(std::string("dmtxwrite -d 8 -m 16 -e ") + c.scheme + " -s " + c.size +
                        " -o " + png.string() + " " + text.string()));
        int code = -100;
        EXPECT_TRUE(ReadsAs(png, corpus_pictures::kDefaultLevel, false, {c.text}, &code))
            << c.scheme << " " << c.size << " code " << code;
    }
}

TEST_F(OtherEncoders, ZXingWriterAtSeveralScales) {
    if (!Installed("ZXingWriter"))
        GTEST_SKIP() << "ZXingWriter not installed";
    const struct {
        int side;
        const char* text;
    } cases[] = {{200, "small one here"},
                 {400, "Oracle text 42"},
                 {700, "0123456789 digits"},
                 {600, "A longer text that needs a larger symbol of several regions"}};
    int index = 0;
    for (const auto& c : cases) {
        const fs::path png = folder / NumberedName("z", index++, ".png");
        const std::string size = std::to_string(c.side) + "x" + std::to_string(c.side);
        ASSERT_TRUE(Run("ZXingWriter -size " + size + " -margin 20 DataMatrix '" + c.text + "' " +
                        png.string()));
        int code = -100;
        EXPECT_TRUE(ReadsAs(png, corpus_pictures::kDefaultLevel, false, {c.text}, &code))
            << c.side << " code " << code;
    }
}

} // namespace
