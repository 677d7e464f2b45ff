// SPDX-License-Identifier: Apache-2.0
// encode with a module that draws pictures itself (quendil): every encodation mode read back,
// sizes, output formats and failures. The matrix-writing module's tests are in
// test_cli_encode_matrix.cpp.
#include <gtest/gtest.h>

#include "cli_test_support.h"

using namespace clitest;

namespace {

// The text recognize reads from path, or why it read nothing.
std::string ReadBack(const std::string& path) {
    const RunResult run = RunCli({"recognize", "--json", path});
    const auto objects = JsonLines(run);
    if (objects.size() != 1 || !objects[0])
        return "<no JSON: " + run.Out + run.Err + ">";
    const Json& o = *objects[0];
    return o["text"].IsNull() ? "<not read: " + o["message"].String() + ">" : o["text"].String();
}

} // namespace

TEST(CliEncode, EveryModeReadsBack) {
    TempDir dir;
    struct Case {
        const char* Mode;
        std::string Text;
    };
    const Case cases[] = {
        {"ascii", "Hello, World! 0123456789"},
        {"c40", "C40 UPPER CASE 2024"},
        {"text", "text mode lower case 99"},
        {"x12", "X12*DATA>ABC 123"},
        {"edifact", "EDIFACT:DATA?+123"},
        {"base256", "B\xC3\xBFnary \xC3\xA9t\xC3\xA9 \x01 bytes"},
        {"ascii", std::string(300, '7')}, // digit pairs, a larger symbol
    };
    for (const Case& c : cases) {
        const std::string path = dir / (std::string(c.Mode) + ".png");
        const RunResult run = RunCli({"encode", "--module", "quendil", "--mode", c.Mode,
                                      "--module-size", "4", "-o", path, c.Text});
        ASSERT_EQ(run.Status, 0) << c.Mode << ": " << run.Err;
        EXPECT_EQ(ReadBack(path), c.Text) << c.Mode;
    }
}

TEST(CliEncode, SizeAndModuleSizeSetThePicture) {
    TempDir dir;
    struct Case {
        std::string Size, ModuleSize, Name;
        int Width, Height; // modules plus the one-module quiet zone, times the module size
    };
    const Case cases[] = {
        {"12x26", "3", "rect.png", 28 * 3, 14 * 3},
        {"16x48", "3", "wide.bmp", 50 * 3, 18 * 3}, // offered by the module though not listed
        {"32x32", "2", "square.png", 34 * 2, 34 * 2},
        {"auto", "5", "auto.bmp", 14 * 5, 14 * 5}, // "SIZE", 4 codewords, needs 12 x 12
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.Name;
        const RunResult run = RunCli({"encode", "--module", "quendil", "--size", c.Size,
                                      "--module-size", c.ModuleSize, "-o", path, "SIZE"});
        ASSERT_EQ(run.Status, 0) << c.Size << run.Err;
        const tavlin::Picture24 picture = LoadPicture(path);
        EXPECT_EQ(picture.Width, c.Width) << c.Size;
        EXPECT_EQ(picture.Height, c.Height) << c.Size;
        // The quiet zone is white, the finder's corner (bottom left) black.
        tavlin::Picture24 copy = picture;
        const int m = std::stoi(c.ModuleSize);
        EXPECT_EQ(TopDownPixel(copy, 0, 0)[0], 255) << c.Size;
        EXPECT_EQ(TopDownPixel(copy, m, picture.Height - 1 - m)[0], 0) << c.Size;
        if (c.Name != "square.png") { // 2-pixel modules are below what the readers promise
            EXPECT_EQ(ReadBack(path), "SIZE") << c.Size;
        }
    }
}

TEST(CliEncode, StandardInputIsEncodedByteForByte) {
    TempDir dir;
    const std::string path = dir / "stdin.png";
    const std::string text = "line one\nline two\n";
    const RunResult run =
        RunCli({"encode", "--module", "quendil", "--module-size", "4", "-o", path, "-"}, text);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBack(path), text);
}

TEST(CliEncode, FailuresSayWhyAndLeaveNoPicture) {
    TempDir dir;
    const std::string out = dir / "out.png";
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Said;
    };
    const Case cases[] = {
        {{"--mode", "x12", "lower case"}, 1, "cannot be encoded"},
        {{"--size", "10x10", std::string(200, 'A')}, 1, "cannot be encoded"},
        {{"--size", "13x13", "A"}, 2, "no 13x13 symbol"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"encode", "--module", "quendil", "-o", out};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const RunResult run = RunCli(args);
        EXPECT_EQ(run.Status, c.Status) << c.Said;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(out)) << c.Said;
    }
    const RunResult unwritable =
        RunCli({"encode", "--module", "quendil", "-o", dir / "no/such/folder.png", "A"});
    EXPECT_EQ(unwritable.Status, 2);
    EXPECT_NE(unwritable.Err.find("no/such/folder.png"), std::string::npos) << unwritable.Err;
}
