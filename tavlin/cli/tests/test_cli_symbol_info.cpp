// SPDX-License-Identifier: Apache-2.0
// The symbol's facts in the JSON output: GS1, ECI designators, symbology identifier and
// structured append, from the modules that report them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "cli_test_support.h"

using namespace clitest;

namespace {

const std::string kPictures = (kCorpus / "datamatrix").string() + "/";

// The one JSON object of a single-file run (null when there is none).
Json Only(const RunResult& run) {
    const auto objects = JsonLines(run);
    EXPECT_EQ(objects.size(), 1u) << run.Out << run.Err;
    return objects.size() == 1 && objects[0] ? *objects[0] : Json{};
}

bool Bool(const Json& value) {
    return std::get<bool>(value.Value);
}

} // namespace

TEST(CliSymbolInfo, CorpusSymbolsReportTheirFacts) {
    ASSERT_TRUE(std::filesystem::exists(kPictures + "gs1-figure-4.15.1-2-32x32.png"))
        << "corpus not present";
    // Two pixels a module: read enlarged.
    const Json gs1 = Only(RunCli({"recognize", "--json", "--zoom", "on", "--module", "all",
                                  kPictures + "gs1-figure-4.15.1-2-32x32.png"}));
    ASSERT_EQ(gs1["result"].Number(), 0);
    EXPECT_TRUE(Bool(gs1["gs1"]));
    EXPECT_EQ(gs1["symbology"].String(), "]d2");
    EXPECT_TRUE(gs1["eci"].Array().empty());
    EXPECT_TRUE(gs1["structured_append"].IsNull());

    const Json eci = Only(RunCli(
        {"recognize", "--json", "--zoom", "on", "--module", "all", kPictures + "eci-mixed.png"}));
    ASSERT_EQ(eci["result"].Number(), 0);
    EXPECT_FALSE(Bool(eci["gs1"]));
    EXPECT_EQ(eci["symbology"].String(), "]d4");
    const auto& marks = eci["eci"].Array();
    ASSERT_EQ(marks.size(), 6u);
    EXPECT_EQ(marks[0]["number"].Number(), 900);
    EXPECT_EQ(marks[0]["offset"].Number(), 0);
    EXPECT_EQ(marks[5]["number"].Number(), 26);
}

TEST(CliSymbolInfo, UnreadPicturesHaveNoFacts) {
    TempDir dir;
    const std::string blank = dir / "blank.bmp";
    tavlin::SaveBitmapFile(blank, tavlin::Picture24::Blank(80, 80));
    const Json unread = Only(RunCli({"recognize", "--json", "--module", "all", blank}));
    EXPECT_NE(unread["result"].Number(), 0);
    for (const char* field : {"gs1", "eci", "symbology", "structured_append"})
        EXPECT_TRUE(unread[field].IsNull()) << field;
}
