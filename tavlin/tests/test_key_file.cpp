// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tavlin/key_file.h"
#include "test_support.h"

using namespace tavlin;
using tavlin_test::TempDir;
using tavlin_test::WriteFile;

namespace {

// Writes the bytes to a file in a fresh folder and hands back the table read from it, so a test
// can give its input as a literal. EXPECT_EQ doesn't stop the test: after a failed read the caller
// still gets a table and its own checks run on it.
KeyTable ReadText(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir.Path() / "keys.txt", bytes);
    KeyTable table;
    EXPECT_EQ(table.ReadKeyFile((dir.Path() / "keys.txt").string()), 0);
    return table;
}

} // namespace

TEST(KeyFile, SplitsAtFirstEqualsWithoutTrimming) {
    // The spaces around the first "=" belong to the key and the value, so "LANG = ru" is stored
    // under "LANG " with the value " ru", and a lookup of "LANG" finds nothing.
    const KeyTable t =
        ReadText("LANG = ru\r\nK=a=b\nEMPTY=\nNOEQUALS\r\nA=first\nA=second\nLAST=x");
    EXPECT_EQ(t.GetText("LANG"), "");
    EXPECT_EQ(t.GetText("LANG "), " ru");
    EXPECT_EQ(t.GetText("K"), "a=b");
    EXPECT_EQ(t.GetText("EMPTY"), "");
    // A line without "=", an empty value and an absent key all give "", so GetText alone can't
    // tell them apart.
    EXPECT_EQ(t.GetText("NOEQUALS"), "");
    EXPECT_EQ(t.GetText("A"), "first");
    EXPECT_EQ(t.GetText("LAST"), "x"); // last line without a line end
    EXPECT_EQ(t.GetText("k"), "");     // keys are case-sensitive
    // The line without "=" and the second A are counted too, although no lookup above returns
    // them: LANG, K, EMPTY, NOEQUALS, A, A, LAST make 7.
    EXPECT_EQ(t.LineCount(), 7);
}

TEST(KeyFile, CarriageReturnOnlyBelongsToLineEndBeforeLineFeed) {
    const KeyTable t = ReadText("A=x\ry\r\nB=z\r");
    EXPECT_EQ(t.GetText("A"), "x\ry");
    EXPECT_EQ(t.GetText("B"), "z\r");
}

TEST(KeyFile, LongLineContinuesAsNextEntry) {
    // "K=" and 253 letters make 255 characters, where the reader cuts the line; the remaining 45
    // ("REST=" and 40 letters) are parsed as an entry of their own. With NEXT that makes three.
    const std::string longLine = "K=" + std::string(253, 'v') + "REST=" + std::string(40, 'w');
    ASSERT_EQ(longLine.size(), 300u);
    const KeyTable t = ReadText(longLine + "\nNEXT=1\n");
    EXPECT_EQ(t.GetText("K"), std::string(253, 'v'));
    EXPECT_EQ(t.GetText("REST"), std::string(40, 'w'));
    EXPECT_EQ(t.GetText("NEXT"), "1");
    EXPECT_EQ(t.LineCount(), 3);
}

TEST(KeyFile, StoresAtMostOneHundredEntries) {
    std::string text;
    for (int i = 0; i < 150; ++i)
        text.append("K")
            .append(std::to_string(i))
            .append("=")
            .append(std::to_string(i))
            .append("\n");
    const KeyTable t = ReadText(text);
    EXPECT_EQ(t.LineCount(), KeyTable::kCapacity);
    EXPECT_EQ(t.GetText("K99"), "99");
    // K0 to K99 fill the table, so the 101st line is the first one dropped.
    EXPECT_EQ(t.GetText("K100"), "");
}

TEST(KeyFile, BinaryAndHugeFilesAreReadSafely) {
    std::string binary(1 << 20, '\0');
    // 7919 is odd, so each run of 256 bytes holds every byte value once. The 1 MiB therefore has
    // 4096 line feeds, far more than the table has room for, along with zero bytes inside the
    // lines.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) & 0xFF);
    const KeyTable t = ReadText(binary);
    EXPECT_EQ(t.LineCount(), KeyTable::kCapacity);
    EXPECT_EQ(t.GetText("CAPTION"), "");
}

TEST(KeyFile, MissingFileLeavesTableAsItWas) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", "KEY=value\n");
    KeyTable table;
    ASSERT_EQ(table.ReadKeyFile((dir.Path() / "a.txt").string()), 0);
    // A file that can't be opened gives 1 and must not clear what the earlier read stored.
    EXPECT_EQ(table.ReadKeyFile((dir.Path() / "missing.txt").string()), 1);
    EXPECT_EQ(table.GetText("KEY"), "value");
}

TEST(KeyFile, ReadingReplacesWholeTableAndEmptyFileEmptiesIt) {
    TempDir dir;
    WriteFile(dir.Path() / "a.txt", "OLD=1\n");
    WriteFile(dir.Path() / "b.txt", "");
    KeyTable table;
    ASSERT_EQ(table.ReadKeyFile((dir.Path() / "a.txt").string()), 0);
    // Unlike a missing file, an empty one is a successful read, so it does clear the old entries.
    ASSERT_EQ(table.ReadKeyFile((dir.Path() / "b.txt").string()), 0);
    EXPECT_EQ(table.GetText("OLD"), "");
    EXPECT_EQ(table.LineCount(), 0);
}
