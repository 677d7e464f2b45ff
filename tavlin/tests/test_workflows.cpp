// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <array>

#include "tavlin/isolated_module_call.h"
#include "tavlin/workflows.h"
#include "test_support.h"

using namespace tavlin;
using tavlin_test::AddModule;
using tavlin_test::TempDir;
using tavlin_test::TestModule;

namespace {

// A work folder whose dll/ holds the given stand-in modules; entry 0 is made active.
struct Workbench {
    explicit Workbench(std::initializer_list<std::string> moduleNames, int active = 0) {
        char name = 'a';
        for (const std::string& module : moduleNames)
            AddModule(dir.Path(), TestModule(module),
                      std::string(1, name++) + "_" + module + ".so");
        modules.Discover(dir.Str(), active);
    }
    TempDir dir;
    ModuleTable modules;
    // Every reading of the window runs in a worker, as the window makes it.
    ModuleCaller call = IsolatedCaller({ModuleWorkerProgram(), dir.Str()}, 0);
};

bool IsRed(const Picture24& p, int x, int y) {
    const unsigned char* px = p.Pixel(x, y);
    return px[0] == 0 && px[1] == 0 && px[2] == 255;
}

PrepareOptions Fixed() {
    PrepareOptions options;
    options.Adapt = false;
    return options;
}

} // namespace

TEST(Workflows, RecognitionHandsThePreparedPictureAndOutlinesTheCorners) {
    Workbench bench({"fake_reader"});
    Picture24 picture = Picture24::Blank(60, 60);
    std::fill_n(picture.Pixel(0, 0), 3 * 5, 0); // five black pixels
    const ReadingReport r = RunRecognition(bench.modules, picture, Fixed(), {}, "en", bench.call);
    ASSERT_TRUE(r.Prepared);
    EXPECT_FALSE(r.TooLarge);
    ASSERT_EQ(r.Result, 0);
    EXPECT_EQ(r.Text, "60x60 gray=1 roi=0,0,59,59 black=5");
    EXPECT_FALSE(r.ModuleMessage);
    ASSERT_EQ(r.Display.Width, 60);
    for (const auto& [x, y] : {std::pair{10, 10}, {30, 10}, {50, 30}, {30, 50}, {10, 30}})
        EXPECT_TRUE(IsRed(r.Display, x, y)) << x << "," << y;
    EXPECT_FALSE(IsRed(r.Display, 30, 30));
    // The opened picture's rows run top first, the module's bottom first.
    EXPECT_EQ(r.FileCorners, (std::array<int, 8>{10, 49, 50, 49, 50, 9, 10, 9}));
    // The same picture recognised again gives the same answer.
    EXPECT_EQ(RunRecognition(bench.modules, picture, Fixed(), {}, "en", bench.call).Text, r.Text);
    // Enlarged by 2 for the module: its corners come back halved, in the file's pixels.
    PrepareOptions zoom = Fixed();
    zoom.Zoom = true;
    const ReadingReport zoomed = RunRecognition(bench.modules, picture, zoom, {}, "en", bench.call);
    ASSERT_EQ(zoomed.Result, 0);
    EXPECT_EQ(zoomed.FileCorners, (std::array<int, 8>{5, 54, 25, 54, 25, 34, 5, 34}));
}

TEST(Workflows, TooLargePictureCallsNoModule) {
    Workbench bench({"faulty_module"}); // would give -10 if it were called
    PrepareOptions zoom = Fixed();
    zoom.Zoom = true;
    const ReadingReport r =
        RunRecognition(bench.modules, Picture24::Blank(900, 700), zoom, {}, "en", bench.call);
    EXPECT_TRUE(r.TooLarge);
    EXPECT_EQ(r.Result, contract::kInternalError);
    EXPECT_TRUE(r.Display.Empty());
    const ReadingReport d =
        RunDecoding(bench.modules, Picture24::Blank(20, 20), Fixed(), {10, 30}, "en", bench.call);
    EXPECT_TRUE(d.TooLarge);
}

TEST(Workflows, FaultingModuleGivesMinusTenAndTheProgramGoesOn) {
    Workbench bench({"faulty_module", "fake_reader"});
    const Picture24 picture = Picture24::Blank(16, 16);
    const ReadingReport crash =
        RunRecognition(bench.modules, picture, Fixed(), {}, "en", bench.call);
    EXPECT_EQ(crash.Result, contract::kEscapedError);
    EXPECT_FALSE(crash.Display.Empty()); // the prepared picture is still shown
    EXPECT_EQ(RunDecoding(bench.modules, picture, Fixed(), {}, "ru", bench.call).Result,
              contract::kEscapedError);
    ASSERT_TRUE(bench.modules.MakeActive(1));
    EXPECT_EQ(RunRecognition(bench.modules, picture, Fixed(), {}, "en", bench.call).Result, 0);
}

TEST(Workflows, NoActiveModuleOrNoExportGivesMinusOne) {
    Workbench none({"fake_reader"}, -1);
    const ReadingReport r =
        RunRecognition(none.modules, Picture24::Blank(8, 8), Fixed(), {}, "en", none.call);
    EXPECT_EQ(r.Result, contract::kInternalError);
    EXPECT_FALSE(r.ModuleMessage);
    Workbench noDecode({"old_format_reader"});
    EXPECT_EQ(
        RunDecoding(noDecode.modules, Picture24::Blank(8, 8), Fixed(), {}, "en", noDecode.call)
            .Result,
        contract::kInternalError);
}

TEST(Workflows, DecodeFailureCarriesTheModuleMessage) {
    Workbench bench({"fake_reader"});
    const ReadingReport en =
        RunDecoding(bench.modules, Picture24::Blank(8, 8), Fixed(), {}, "en", bench.call);
    EXPECT_EQ(en.Result, 2);
    EXPECT_EQ(en.ModuleMessage.value_or("?"), "Not found");
    const ReadingReport ru =
        RunDecoding(bench.modules, Picture24::Blank(8, 8), Fixed(), {}, "ru", bench.call);
    EXPECT_EQ(ru.ModuleMessage.value_or("?"), "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xee");
}

TEST(Workflows, OldFormatModuleGetsTheCapturedPicture) {
    Workbench bench({"old_format_reader"});
    PrepareOptions zoom = Fixed();
    zoom.Zoom = true;
    const ReadingReport r =
        RunRecognition(bench.modules, Picture24::Blank(30, 20), zoom, {}, "en", bench.call);
    ASSERT_EQ(r.Result, 0);
    EXPECT_EQ(r.Text, "30x20 gray=0 roi=0,0,29,19");
    EXPECT_EQ(r.Display.Width, 60); // the display still shows the prepared picture
}

TEST(Workflows, EncodingDrawsIntoTheProgramsBuffer) {
    Workbench bench({"fake_reader"});
    const EncodeReport ok = RunEncoding(bench.modules, "abc", 2, 0, 0, 0);
    ASSERT_TRUE(ok.Called);
    ASSERT_EQ(ok.Result, 0);
    ASSERT_EQ(ok.Symbol.Width, 6);
    EXPECT_EQ(ok.Symbol.Pixel(0, 0)[0], 0);
    EXPECT_EQ(ok.Symbol.Pixel(2, 0)[1], 255);
    EXPECT_EQ(RunEncoding(bench.modules, "", 2, 0, 0, 0).Result, 1001);
    EXPECT_EQ(RunEncoding(bench.modules, "abc", 2, 1, 0, 0).Result, 1);
    const EncodeReport huge = RunEncoding(bench.modules, "abc", 1 << 30, 0, 0, 0);
    EXPECT_TRUE(huge.Called);
    EXPECT_NE(huge.Result, 0);

    Workbench noEncoder({"old_format_reader"});
    EXPECT_FALSE(RunEncoding(noEncoder.modules, "abc", 2, 0, 0, 0).Called);
}

TEST(Workflows, SymbolBufferHoldsTheLargestSymbol) {
    EXPECT_EQ(SymbolBufferBytes(2), 2000000u);
    EXPECT_GE(SymbolBufferBytes(10), 1530u * 1532u); // 151 x 151 Aztec and its quiet zone
    EXPECT_EQ(SymbolBufferBytes(1 << 20), 0u);
}

TEST(Workflows, EncoderChoicesFromQueryExports) {
    Workbench bench({"fake_reader", "old_format_reader"});
    const EncoderChoices choices = QueryEncoderChoices(bench.modules);
    EXPECT_EQ(choices.Codes, (std::vector<std::string>{"Checkers"}));
    EXPECT_EQ(choices.Modes, (std::vector<std::string>{"Plain", "Bold"}));
    EXPECT_EQ(choices.Sizes, (std::vector<std::string>{"Auto", "2x3", "4x6"}));
    ASSERT_TRUE(bench.modules.MakeActive(1));
    const EncoderChoices none = QueryEncoderChoices(bench.modules);
    EXPECT_FALSE(none.Codes || none.Modes || none.Sizes);
}

TEST(Workflows, ModuleLanguageNumber) {
    EXPECT_EQ(ModuleLanguage("ru"), contract::kLanguageRussian);
    EXPECT_EQ(ModuleLanguage("rus"), contract::kLanguageRussian);
    EXPECT_EQ(ModuleLanguage("en"), contract::kLanguageEnglish);
    EXPECT_EQ(ModuleLanguage(""), contract::kLanguageEnglish);
}
