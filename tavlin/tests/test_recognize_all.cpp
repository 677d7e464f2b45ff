// SPDX-License-Identifier: Apache-2.0
// Every symbol of a picture through a module's RecognizeAll: the gray picture as loaded goes
// to the module, symbols come back in reading order with corners in the file's pixels.
#include <gtest/gtest.h>

#include <thread>

#include "ecc200.h"
#include "tavlin/isolated_module_call.h"
#include "tavlin/recognize_all.h"
#include "test_support.h"

using namespace tavlin;
using tavlin_test::AddModule;
using tavlin_test::TempDir;

namespace {

// A white picture (bottom row first, as the program holds it) with a symbol drawn upright at
// (left, top) of the file, four pixels a module.
void DrawSymbol(Picture24& picture, const std::string& text, int left, int top) {
    ecc200::ENCODE_REQUEST request;
    int error = 0;
    const auto symbol = ecc200::EncodeSymbol(request, text, error);
    ASSERT_TRUE(symbol.has_value());
    const ecc200::MODULE_MATRIX& m = symbol->Symbol;
    for (int r = 0; r < m.Rows; ++r)
        for (int c = 0; c < m.Columns; ++c)
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    if (m.At(r, c) != 0) {
                        unsigned char* px = picture.Pixel(left + 4 * c + dx,
                                                          picture.Height - 1 - (top + 4 * r + dy));
                        px[0] = px[1] = px[2] = 0;
                    }
}

struct Workbench {
    Workbench() {
        AddModule(dir.Path(), tavlin_test::TestModule("fake_reader"), "a_fake_reader.so");
        AddModule(dir.Path(), tavlin_test::WorkingModule("tessel"), "tessel.so");
        modules.Discover(dir.Str(), 0);
    }
    TempDir dir;
    ModuleTable modules;
};

TEST(RecognizeAll, EverySymbolInReadingOrderWithFileCorners) {
    Workbench bench;
    ASSERT_FALSE(ReadsAllSymbols(bench.modules, 0));
    ASSERT_TRUE(ReadsAllSymbols(bench.modules, 1));
    // Larger than the settings' size limit: this path reads at full size.
    Picture24 picture = Picture24::Blank(1700, 300);
    DrawSymbol(picture, "right", 1500, 40);
    DrawSymbol(picture, "left", 60, 50);
    DrawSymbol(picture, "below", 700, 200);
    const AllSymbolsReport report = RecognizeAllSymbols(bench.modules, 1, picture, "en");
    ASSERT_EQ(report.Result, 0);
    ASSERT_EQ(report.Symbols.size(), 3u);
    EXPECT_EQ(report.Symbols[0].Text, "left");
    EXPECT_EQ(report.Symbols[1].Text, "right");
    EXPECT_EQ(report.Symbols[2].Text, "below");
    // Top left corner of the upright "left" symbol, origin at the file's top left.
    EXPECT_NEAR(report.Symbols[0].Corners[0], 60, 2);
    EXPECT_NEAR(report.Symbols[0].Corners[1], 50, 2);
    EXPECT_EQ(std::string(report.Symbols[0].Info.Symbology), "]d1");

    // A limit keeps the first symbols in reading order, not the first the module found.
    const AllSymbolsReport first = RecognizeAllSymbols(bench.modules, 1, picture, "en", false, 1);
    ASSERT_EQ(first.Symbols.size(), 1u);
    EXPECT_EQ(first.Symbols[0].Text, "left");
}

// A reading asks the module for a few records first and for all of them once a picture fills
// those: a sheet with more symbols than the first room still reports every one, in order.
TEST(RecognizeAll, SheetWithMoreSymbolsThanTheFirstRoomReportsEveryOne) {
    Workbench bench;
    Picture24 picture = Picture24::Blank(900, 400);
    const std::vector<std::string> texts = {"one", "two", "three", "four", "five", "six", "seven"};
    for (size_t i = 0; i < texts.size(); ++i)
        DrawSymbol(picture, texts[i], 40 + 200 * static_cast<int>(i % 4),
                   40 + 200 * static_cast<int>(i / 4));
    // A thread of its own starts with the small first room, whatever ran before.
    AllSymbolsReport report, limited;
    std::thread reading([&] {
        report = RecognizeAllSymbols(bench.modules, 1, picture, "en");
        limited = RecognizeAllSymbols(bench.modules, 1, picture, "en", false, 5);
    });
    reading.join();
    ASSERT_EQ(report.Result, 0);
    ASSERT_EQ(report.Symbols.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(report.Symbols[i].Text, texts[i]);
    EXPECT_EQ(limited.Symbols.size(), 5u);
}

TEST(RecognizeAll, NothingReadGivesTheModulesCodeAndMessage) {
    Workbench bench;
    const Picture24 blank = Picture24::Blank(200, 100);
    const AllSymbolsReport english = RecognizeAllSymbols(bench.modules, 1, blank, "en");
    EXPECT_GT(english.Result, 0);
    EXPECT_TRUE(english.Symbols.empty());
    ASSERT_TRUE(english.ModuleMessage.has_value());
    EXPECT_EQ(*english.ModuleMessage, "No symbol found");
    const AllSymbolsReport russian = RecognizeAllSymbols(bench.modules, 1, blank, "ru");
    EXPECT_EQ(*russian.ModuleMessage, "\xca\xee\xe4 \xed\xe5 \xed\xe0\xe9\xe4\xe5\xed");
    // A module without RecognizeAll is not called.
    EXPECT_EQ(RecognizeAllSymbols(bench.modules, 0, blank, "en").Result, contract::kInternalError);
}

} // namespace

namespace {

// The window reads through a worker process: what comes back must be what the module said,
// NUL bytes, corners and facts included, and a module that crashes costs only that reading.
TEST(RecognizeAll, IsolatedReadingBringsBackTheSameReportAndSurvivesACrash) {
    TempDir dir;
    AddModule(dir.Path(), tavlin_test::TestModule("all_reader"), "all_reader.so");
    ModuleTable modules;
    modules.Discover(dir.Str(), 0);
    ASSERT_TRUE(ReadsAllSymbols(modules, 0));
    const ModuleWorker worker{ModuleWorkerProgram(), dir.Str()};
    const auto isolatedReading = [&](const Picture24& picture, const std::string& lang) {
        return RunModuleTaskIsolated(worker, AllSymbolsTask("all_reader.so", lang, picture), 0);
    };
    const Picture24 picture = Picture24::Blank(200, 100);
    const AllSymbolsReport direct = RecognizeAllSymbols(modules, 0, picture, "en");
    const AllSymbolsReport isolated = isolatedReading(picture, "en");
    ASSERT_EQ(direct.Result, 0);
    ASSERT_EQ(isolated.Result, 0);
    ASSERT_EQ(isolated.Symbols.size(), 2u);
    EXPECT_EQ(isolated.Symbols[0].Text, std::string("fir\0st", 6));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(isolated.Symbols[i].Text, direct.Symbols[i].Text);
        EXPECT_EQ(isolated.Symbols[i].Symbology, direct.Symbols[i].Symbology);
        EXPECT_EQ(isolated.Symbols[i].Corners, direct.Symbols[i].Corners);
        EXPECT_STREQ(isolated.Symbols[i].Info.Symbology, direct.Symbols[i].Info.Symbology);
    }
    EXPECT_EQ(isolated.Symbols[1].Corners[0], 110);

    const AllSymbolsReport nothing = isolatedReading(Picture24::Blank(1, 30), "ru");
    EXPECT_EQ(nothing.Result, 3);
    EXPECT_TRUE(nothing.Symbols.empty());
    EXPECT_EQ(nothing.ModuleMessage, std::optional<std::string>("\xcd\xe8\xf7\xe5\xe3\xee"));

    const AllSymbolsReport crashed = isolatedReading(Picture24::Blank(30, 1), "en");
    EXPECT_EQ(crashed.Result, contract::kEscapedError);
    EXPECT_TRUE(crashed.Symbols.empty());
    EXPECT_FALSE(crashed.ModuleMessage.has_value());
}

} // namespace
