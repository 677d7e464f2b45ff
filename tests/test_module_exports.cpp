// SPDX-License-Identifier: Apache-2.0
// The contract's export checks over every module of the working folder (build/bin/dll), loaded
// as the program loads it: a module added later is checked without new test code. Facts the
// contract fixes for the four original modules are checked where the table below knows them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "module_contract.h"
#include "test_support/module_library.h"
#include "test_support/pictures.h"
#include "test_support/release_log.h"

namespace {

using test_support::ModuleLibrary;

constexpr const char* kRussianUnknown =
    "\xcd\xe5\xe8\xe7\xe2\xe5\xf1\xf2\xed\xe0\xff \xee\xf8\xe8\xe1\xea\xe0";

// What the contract fixes for the original modules.
struct KnownModule {
    int version;
    const char* infoStart;
    int lastCode;           // codes 1 ... lastCode have messages
    bool writes;            // Decode, Encode and the query exports
    const char* infoLimits; // a sentence the description must hold, or ""
};

const std::map<std::string, KnownModule> kKnown = {
    {"quendil", {1010, "Library for reading and writing Data Matrix", 4, true, ""}},
    {"orlath",
     {2000, "Library for reading Data Matrix", 11, false, "No Decode mode. No Encode mode."}},
    {"brisol_1",
     {1000, "Library for reading Aztec", 10, false,
      "Only Standart Code 1-11 Layers. No Small Aztec."}},
    {"brisol_2", {1000, "Library for reading Aztec", 10, false, "Support Small Aztec."}},
};

// How far a failure got (FailureDepth) for codes the modules rank; a code not listed found
// nothing. Of several modules' failures on one picture the deepest is reported.
constexpr int kNothing = contract::kDepthNothingFound;
constexpr int kFound = contract::kDepthSymbolFound;
constexpr int kData = contract::kDepthDataRead;
const std::map<std::string, std::map<int, int>> kDepths = {
    {"quendil", {{1, kNothing}, {2, kNothing}, {3, kData}, {4, kFound}}},
    {"orlath", {{1, kNothing}, {2, kFound}, {5, kData}, {6, kData}, {8, kNothing}, {11, kFound}}},
    {"brisol_1", {{1, kNothing}, {2, kFound}, {7, kFound}, {8, kData}, {10, kData}}},
    {"brisol_2", {{1, kNothing}, {4, kFound}, {9, kData}}},
    {"tessel", {{2, kNothing}, {3, kNothing}, {4, kData}}},
};

class ModuleExports : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.Loaded()) << module.Error();
        test_support::ResetReleases();
    }
    std::optional<KnownModule> Known() const {
        const auto found = kKnown.find(GetParam());
        return found == kKnown.end() ? std::nullopt : std::optional(found->second);
    }
    std::string Message(int code, int language) const {
        const auto errorsInfo = module.Function<ErrorsInfoFn>(contract::kErrorsInfo);
        char buffer[contract::kMessageSize + 1];
        std::memset(buffer, 'x', sizeof buffer);
        errorsInfo(code, language, buffer);
        EXPECT_EQ(buffer[contract::kMessageSize], 'x') << "wrote past the message buffer";
        return std::string(buffer, strnlen(buffer, contract::kMessageSize));
    }
    // A code a reading export may give: success, the internal failure, or one of its table.
    void ExpectExplained(int code, const std::string& what) const {
        if (code == contract::kSuccess || code == contract::kInternalError)
            return;
        EXPECT_GT(code, 0) << what;
        EXPECT_FALSE(Message(code, contract::kLanguageEnglish).empty()) << what << " code " << code;
        EXPECT_FALSE(Message(code, contract::kLanguageRussian).empty()) << what << " code " << code;
    }
    ModuleLibrary module{test_support::WorkingModule(GetParam())};
};

TEST_P(ModuleExports, VersionInfoAndExports) {
    const auto version = module.Function<VersionFn>(contract::kVersion);
    const auto info = module.Function<InfoFn>(contract::kInfo);
    ASSERT_NE(version, nullptr);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(module.Lookup(contract::kErrorsInfo), nullptr);
    ASSERT_NE(module.Lookup(contract::kRecognize), nullptr);
    EXPECT_GT(version(), 0);
    char description[contract::kMessageSize + 1];
    std::memset(description, 'x', sizeof description);
    info(description);
    EXPECT_EQ(description[contract::kMessageSize], 'x');
    const std::string text(description, strnlen(description, contract::kMessageSize));
    ASSERT_LT(text.size(), static_cast<size_t>(contract::kMessageSize));
    EXPECT_FALSE(text.empty());
    const auto known = Known();
    if (!known)
        return;
    EXPECT_EQ(version(), known->version);
    EXPECT_EQ(text.rfind(known->infoStart, 0), 0u) << text;
    EXPECT_NE(text.find(known->infoLimits), std::string::npos) << text;
    EXPECT_EQ(module.Lookup(contract::kOldFormat), nullptr);
    for (const char* name : {contract::kDecode, contract::kEncode, contract::kTestEncode,
                             contract::kQueryCode, contract::kQueryMode, contract::kQuerySize})
        EXPECT_EQ(module.Lookup(name) != nullptr, known->writes) << name;
}

TEST_P(ModuleExports, ErrorsInfoTable) {
    EXPECT_EQ(Message(-1, contract::kLanguageEnglish), "Unknown error");
    EXPECT_EQ(Message(-1, contract::kLanguageRussian), kRussianUnknown);
    EXPECT_EQ(Message(-1, 2), "");
    EXPECT_EQ(Message(0, contract::kLanguageEnglish), "");
    const auto known = Known();
    if (!known)
        return;
    for (int code = 1; code <= known->lastCode; ++code) {
        EXPECT_FALSE(Message(code, contract::kLanguageEnglish).empty()) << code;
        EXPECT_FALSE(Message(code, contract::kLanguageRussian).empty()) << code;
        EXPECT_EQ(Message(code, 2), "") << code;
    }
    EXPECT_EQ(Message(known->lastCode + 1, contract::kLanguageEnglish), "");
}

TEST_P(ModuleExports, FailureDepthRanksTheModulesOwnCodes) {
    const auto depth = module.Function<FailureDepthFn>(contract::kFailureDepth);
    const auto expected = kDepths.find(GetParam());
    if (depth == nullptr) {
        EXPECT_EQ(expected, kDepths.end()) << "no FailureDepth: every failure counts as not found";
        return;
    }
    for (const int code :
         {contract::kSuccess, contract::kInternalError, contract::kEscapedError, 9999, -9999})
        EXPECT_EQ(depth(code), kNothing) << code;
    for (int code = 1; code < 64; ++code) {
        EXPECT_GE(depth(code), kNothing) << code;
        EXPECT_LE(depth(code), kData) << code;
    }
    if (expected == kDepths.end())
        return;
    for (const auto& [code, want] : expected->second)
        EXPECT_EQ(depth(code), want) << "code " << code;
}

// Pictures no module can read, each a buffer of the image library handed over with Valid 1.
struct Garbage {
    const char* name;
    int width, height;
    int gray;          // 1: one byte a pixel; 0: three
    int lineBytesLess; // LineBytes this much below the row's bytes (a broken record)
    int fill;          // 0 or 255; -1 for noise
};

const Garbage kGarbage[] = {
    {"white", 64, 64, 1, 0, 255},
    {"black", 64, 64, 1, 0, 0},
    {"noise", 96, 80, 1, 0, -1},
    {"one pixel", 1, 1, 1, 0, 0},
    {"thin stripe", 300, 2, 1, 0, -1},
    {"24-bit picture", 40, 40, 0, 0, -1},
    {"rows shorter than width", 32, 32, 1, 16, -1},
};

lisomat::IMG MakeGarbage(const Garbage& g, unsigned seed) {
    test_support::Raster raster(g.width * (g.gray ? 1 : 3), g.height, 255);
    std::mt19937 random(seed);
    for (unsigned char& p : raster.pixels)
        p = g.fill >= 0 ? static_cast<unsigned char>(g.fill) : (random() & 1 ? 255 : 0);
    lisomat::IMG picture = test_support::LibraryCopy(raster);
    picture.Width = g.width;
    picture.Gray = static_cast<uint8_t>(g.gray);
    picture.LineBytes -= g.lineBytesLess;
    return picture;
}

// The calls of one reading export: Recognize, RecognizeEx or Decode.
enum class Reading { Recognize, RecognizeEx, Decode };

struct Buffers {
    int points[contract::kCornerCount];
    char text[contract::kDecodeTextSize];
    SYMBOL_INFO info;
    Buffers() {
        std::memset(points, 0x55, sizeof points);
        std::memset(text, 'z', sizeof text);
        std::memset(&info, 0x33, sizeof info);
        info.Size = sizeof info;
    }
    bool Untouched() const {
        const Buffers fresh;
        return std::memcmp(points, fresh.points, sizeof points) == 0 &&
               std::memcmp(text, fresh.text, sizeof text) == 0 &&
               std::memcmp(&info, &fresh.info, sizeof info) == 0;
    }
};

class ReadingExports : public ModuleExports {
  protected:
    // Calls the export, or gives nullopt when the module does not have it.
    std::optional<int> Call(Reading reading, lisomat::IMG picture, Buffers& b, int left = 0,
                            int top = 0, int right = -1, int bottom = -1) const {
        right = right < 0 ? picture.Width - 1 : right;
        bottom = bottom < 0 ? picture.Height - 1 : bottom;
        switch (reading) {
        case Reading::Recognize:
            return module.Function<RecognizeFn>(contract::kRecognize)(picture, left, top, right,
                                                                      bottom, b.points, b.text);
        case Reading::RecognizeEx:
            if (const auto f = module.Function<RecognizeExFn>(contract::kRecognizeEx))
                return f(picture, left, top, right, bottom, b.points, b.text, &b.info);
            return std::nullopt;
        case Reading::Decode:
            if (const auto f = module.Function<DecodeFn>(contract::kDecode))
                return f(picture, b.text);
            return std::nullopt;
        }
        return std::nullopt;
    }
};

constexpr Reading kReadings[] = {Reading::Recognize, Reading::RecognizeEx, Reading::Decode};
constexpr const char* kReadingNames[] = {"Recognize", "RecognizeEx", "Decode"};

// The picture passes to the module, which releases it exactly once whatever the outcome, and
// a failure leaves the caller's corner, text and info buffers as they were.
TEST_P(ReadingExports, GarbagePicturesAreReleasedOnceAndRefused) {
    for (const Reading reading : kReadings) {
        const char* exportName = kReadingNames[static_cast<int>(reading)];
        unsigned seed = 1;
        for (const Garbage& g : kGarbage) {
            const std::string what = std::string(exportName) + " of " + g.name;
            const lisomat::IMG picture = MakeGarbage(g, seed++);
            test_support::ResetReleases(); // the library may hand out a freed address again
            Buffers b;
            const std::optional<int> code = Call(reading, picture, b);
            if (!code) {
                lisomat::DeleteByte(picture.Data);
                break; // the module lacks this export
            }
            EXPECT_NE(*code, contract::kSuccess) << what;
            EXPECT_EQ(test_support::ReleasesOf(picture.Data), 1) << what;
            EXPECT_TRUE(b.Untouched()) << what;
            ExpectExplained(*code, what);
        }
    }
}

TEST_P(ReadingExports, SearchRectanglesOutsideThePictureAreHarmless) {
    const struct {
        int left, top, right, bottom;
    } rectangles[] = {{-50, -50, 10000, 10000}, {60, 60, 10, 10}, {-1, 5, 5, -1}};
    for (const auto& r : rectangles) {
        const lisomat::IMG picture = MakeGarbage(kGarbage[2], 7);
        test_support::ResetReleases();
        Buffers b;
        const int code = *Call(Reading::Recognize, picture, b, r.left, r.top, r.right, r.bottom);
        EXPECT_NE(code, contract::kSuccess);
        EXPECT_EQ(test_support::ReleasesOf(picture.Data), 1);
        ExpectExplained(code, "rectangle");
    }
}

// Only Valid 1 hands a buffer over: a Valid 0 record is neither read nor released, whatever
// its other fields hold (here a pointer to nothing, and a buffer of the test's own).
TEST_P(ReadingExports, RecordsNotValidAreLeftAlone) {
    for (const Reading reading : kReadings) {
        const char* exportName = kReadingNames[static_cast<int>(reading)];
        lisomat::IMG nowhere{};
        nowhere.Data = reinterpret_cast<unsigned char*>(0x10);
        nowhere.Width = 100;
        nowhere.Height = 100;
        nowhere.LineBytes = 100;
        nowhere.Gray = 1;
        Buffers b;
        const std::optional<int> code = Call(reading, nowhere, b);
        if (!code)
            continue;
        EXPECT_NE(*code, contract::kSuccess) << exportName;
        EXPECT_TRUE(b.Untouched()) << exportName;
        ExpectExplained(*code, exportName);

        std::vector<unsigned char> own(64 * 64, 0);
        for (size_t i = 0; i < own.size(); i += 3)
            own[i] = 255;
        const std::vector<unsigned char> before = own;
        test_support::OwnedByTest(own.data());
        const lisomat::IMG ours{own.data(), 64, 64, 64, 0, 1};
        Buffers b2;
        Call(reading, ours, b2);
        EXPECT_EQ(own, before) << exportName << " wrote into a picture it was not given";
    }
    EXPECT_EQ(test_support::AllReleases(), 0u);
}

std::string TestName(const testing::TestParamInfo<std::string>& p) {
    return p.param;
}

INSTANTIATE_TEST_SUITE_P(EveryModule, ModuleExports,
                         testing::ValuesIn(test_support::ModulesInDll()), TestName);
INSTANTIATE_TEST_SUITE_P(EveryModule, ReadingExports,
                         testing::ValuesIn(test_support::ModulesInDll()), TestName);

// The working folder holds at least the original modules, so the suites above ran over them.
TEST(ModuleFolder, HoldsTheOriginalModules) {
    const std::vector<std::string> found = test_support::ModulesInDll();
    for (const auto& [name, facts] : kKnown)
        EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
}

} // namespace
