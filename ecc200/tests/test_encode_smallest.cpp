// SPDX-License-Identifier: Apache-2.0
// The smallest encodation: never more codewords than any single scheme or the Debian
// writer's best mode, every ending a symbol's room allows read back, FNC1 and ECI prefixes.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "ecc200.h"
#include "writer_oracles.h"

using namespace ecc200;

namespace {

// Texts turned into int symbols go either to EncodeSmallest, which gives a bare codeword count, or
// in a WRITE_REQUEST to WriteSymbol, which gives a finished symbol. The counts are held against
// those of the single schemes and of dmtxwrite, and the symbols are decoded again so that their
// text can be compared with the input. UnpaddedLength measures a finished symbol by undoing
// placement and interleaving, so it works on another writer's symbols too. Several tests change
// one request step by step, so a later check inherits the fields set before it.
std::vector<int> SymbolsOf(const std::string& text) {
    std::vector<int> symbols;
    // Where char is signed, the byte 0xE9 would become -23; the cast to uint8_t keeps it 233.
    for (char c : text)
        symbols.push_back(static_cast<uint8_t>(c));
    return symbols;
}

// The unbounded capacity makes the count independent of what room a symbol would leave at its end.
// A text that cannot be encoded gives -1.
int SmallestCount(const std::string& text) {
    const auto cw = EncodeSmallest(SymbolsOf(text), {}, kUnboundedCapacity);
    return cw ? cw->Length : -1;
}

// The DMRE sizes must be allowed here, because EveryEndingReadsBack also writes into those rows of
// ALL_SIZES.
DECODE_RESULT DecodeWritten(const ENCODE_RESULT& result) {
    return DecodeSymbolMatrix(result.Symbol.Columns, result.Symbol.Rows, result.Symbol.Modules,
                              nullptr, SizeSet::WithDmre);
}

std::string TextOf(const DECODE_RESULT& decoded) {
    return {decoded.Text, static_cast<size_t>(decoded.Length)};
}

// Data codewords of a symbol before its padding (129, then the 253-state pad values).
int UnpaddedLength(const MODULE_MATRIX& symbol) {
    // Without a SizeSet argument the search covers just the 30 square and rectangular sizes, so a
    // DMRE symbol gives -1.
    const int index = FindSizeIndex(symbol.Rows, symbol.Columns);
    if (index < 0)
        return -1;
    const SIZE_ROW& row = ECC200_SIZES[static_cast<size_t>(index)];
    CW_BUFFER read;
    // The writer's steps run backwards: strip the frames, read the codewords from the mapping,
    // split them into blocks, then join the data parts without the check words.
    MODULE_MATRIX mapping = ExtractMapping(symbol, row);
    PlaceCodewords(mapping, read, READ_ACCESSORS);
    const std::vector<uint8_t> data =
        JoinBlocks(SplitIntoBlocks(read.Held(), row), row, JoinPart::DataOnly);
    int length = static_cast<int>(data.size());
    // The position counts from 1. Position 4 gives 129 + 90 + 1 = 220; position 5 gives 129 + 239
    // + 1 = 369, which wraps to 115.
    const auto padAt = [](int position) {
        int v = 129 + (149 * position) % 253 + 1;
        return v > 254 ? v - 254 : v;
    };
    // Walks back from the end, since the first pad is a plain 129 and does not follow the formula.
    // For {66, 129, 70, 220, 115} it drops 115, 220 and 70, stops at 129 because position 2 would
    // need 175, and the step after the loop removes the 129, leaving 1.
    while (length > 1 && data[static_cast<size_t>(length - 1)] == padAt(length))
        --length;
    if (length > 0 && data[static_cast<size_t>(length - 1)] == 129)
        --length;
    return length;
}

// Texts people print, each leaning on a scheme or a mix of them.
const std::vector<std::string>& TextTable() {
    // Built on the first call and shared by reference, so both comparisons run over the same
    // texts.
    static const std::vector<std::string> texts{
        "123456789012",
        "HELLO WORLD ABC",
        "hello world abc",
        "Hello, World!",
        "ABC*123>XYZ\rDEF*456>",
        "EDIFACT: ORDERS D.96A UN EAN008",
        "A1B2C3D4E5F6",
        "0123456789ABCDEFGHIJ0123456789",
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit.",
        "https://example.com/path?query=1&x=ABC",
        "\xe9t\xe9 \xe0 la plage \xfc\xf6\xe4",
        "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f",
        "SN:ABC123456789 LOT:2024-06-30 QTY:0012",
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
        "X",
        "12",
        "123",
        "ABCDEF12345678abcdef!@#$%^&*()",
        "MIXED case Text WITH 1234567890 digits AND more TEXT",
    };
    return texts;
}

TEST(EncodeSmallest, NeverMoreThanAnySingleScheme) {
    for (const std::string& text : TextTable()) {
        const int smallest = SmallestCount(text);
        // Needed before the comparisons: the -1 of a failed encodation would pass each EXPECT_LE
        // below.
        ASSERT_GT(smallest, 0) << text;
        for (int mode :
             {kEncodeAscii, kEncodeC40, kEncodeText, kEncodeX12, kEncodeEdifact, kEncodeBase256}) {
            const auto single = EncodeText(text, mode);
            // A scheme that cannot carry the text gives no result and sets no bound.
            if (single) {
                EXPECT_LE(smallest, single->Length) << text << " mode " << mode;
            }
        }
    }
}

// Against dmtxwrite's best-encodation mode: never more codewords. The table goes to the log.
TEST(EncodeSmallest, NeverMoreThanTheDebianWritersBestMode) {
    if (!writer_oracles::Installed("/usr/bin/dmtxwrite"))
        GTEST_SKIP() << "dmtxwrite not installed";
    for (const std::string& text : TextTable()) {
        const MODULE_MATRIX theirs = writer_oracles::DmtxwriteSymbol(text, "-e b");
        ASSERT_GT(theirs.Rows, 0) << text;
        // Scheme and size stay at their defaults, so the writer chooses the size whose area is
        // compared below.
        WRITE_REQUEST request;
        request.Symbols = SymbolsOf(text);
        int error = 0;
        const auto ours = WriteSymbol(request, error);
        ASSERT_TRUE(ours) << error;
        const int ourCount = UnpaddedLength(ours->Symbol);
        const int theirCount = UnpaddedLength(theirs);
        std::cout << "codewords ours " << ourCount << " (" << ours->Symbol.Rows << "x"
                  << ours->Symbol.Columns << ") dmtxwrite -e b " << theirCount << " ("
                  << theirs.Rows << "x" << theirs.Columns << "): " << text.substr(0, 40) << "\n";
        EXPECT_LE(ourCount, theirCount) << text;
        // Areas are compared because one writer may pick a rectangle where the other picks a
        // square.
        EXPECT_LE(ours->Symbol.Rows * ours->Symbol.Columns, theirs.Rows * theirs.Columns);
    }
}

// Random texts from alphabets that favour each scheme, written into every size from the
// smallest that holds them up: every ending (full symbol, one or two codewords left, room
// to spare) reads back.
TEST(WriteSymbol, EveryEndingReadsBack) {
    const std::vector<std::string> alphabets{"0123456789",
                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
                                             "abcdefghij klmnop 012",
                                             "ABC*>\r 0123456789",
                                             "ABCDEFGHIJ:;<=>?@ 0123.-/",
                                             "A1b2\xe9\x80\x01\xff",
                                             "AB12ab\x1d"};
    // With a fixed seed and plain modulo instead of a library distribution, each run draws the
    // same texts.
    std::mt19937 random(53);
    for (int trial = 0; trial < 400; ++trial) {
        const std::string& alphabet = alphabets[static_cast<size_t>(trial) % alphabets.size()];
        std::string text;
        const size_t length = random() % 40;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        const int count = SmallestCount(text);
        int tried = 0;
        for (const SIZE_ROW& row : ALL_SIZES) {
            // For a count of 10, sizes with fewer than 8 data codewords are skipped, and those
            // with more than 13 are skipped once a symbol has been written. Until then larger
            // sizes stay in play, so a gap in the table cannot leave a text untested.
            if (row.DataCodewords + 2 < count || (row.DataCodewords > count + 3 && tried > 0))
                continue;
            WRITE_REQUEST request;
            request.Symbols = SymbolsOf(text);
            request.Rows = row.SymbolRows;
            request.Columns = row.SymbolColumns;
            int error = 0;
            const auto written = WriteSymbol(request, error);
            // Refusal is accepted only for a size with less room than the count. A size slightly
            // below the count may still succeed, and then has to read back like the others.
            if (!written) {
                EXPECT_EQ(error, kEncodeTooLongForSize);
                EXPECT_LT(row.DataCodewords, count) << text;
                continue;
            }
            ++tried;
            const DECODE_RESULT decoded = DecodeWritten(*written);
            ASSERT_EQ(decoded.Status, kDecoded)
                << text << " in " << row.SymbolRows << "x" << row.SymbolColumns;
            EXPECT_EQ(TextOf(decoded), text) << row.SymbolRows << "x" << row.SymbolColumns;
        }
        EXPECT_GT(tried, 0) << text;
    }
}

TEST(WriteSymbol, Gs1AndEciPrefixes) {
    WRITE_REQUEST request;
    request.Symbols = SymbolsOf("0109501101530003101234");
    // FNC1 goes in as a symbol of its own, not as the byte 0x1d, yet it comes back as 0x1d in the
    // text. The leading FNC1 asked for by Gs1 adds no text and shows only in the facts.
    request.Symbols.push_back(kFnc1Symbol);
    for (int s : SymbolsOf("17140704"))
        request.Symbols.push_back(s);
    request.Gs1 = true;
    for (int mode : {kEncodeSmallest, static_cast<int>(kEncodeAscii)}) {
        request.ModeCode = mode;
        int error = 0;
        const auto written = WriteSymbol(request, error);
        ASSERT_TRUE(written) << error;
        const DECODE_RESULT decoded = DecodeWritten(*written);
        ASSERT_EQ(decoded.Status, kDecoded);
        EXPECT_EQ(decoded.Facts.Fnc1, Fnc1Position::First);
        // The literal is split because the hex escape would otherwise take the following digits as
        // part of itself.
        EXPECT_EQ(TextOf(decoded), "0109501101530003101234\x1d"
                                   "17140704");
    }
    // Gs1 and the FNC1 symbol are still set from above, and X12 mode has to refuse them.
    request.ModeCode = kEncodeX12;
    int error = 0;
    EXPECT_FALSE(WriteSymbol(request, error));
    EXPECT_EQ(error, kWriteFnc1OutOfMode);

    // ECI designators of one, two and three codewords, at their boundaries.
    for (int eci : {0, 26, 126, 127, 899, 16382, 16383, 811799, 999999}) {
        // A fresh request, so Gs1 does not carry over. 126 is the last number of one codeword and
        // 127 the first of two; 16382 is the last of two and 16383 the first of three.
        WRITE_REQUEST withEci;
        withEci.Symbols = SymbolsOf("\xe6\x97\xa5\xe6\x9c\xac text");
        withEci.Eci = eci;
        const auto written = WriteSymbol(withEci, error);
        ASSERT_TRUE(written) << eci;
        const DECODE_RESULT decoded = DecodeWritten(*written);
        ASSERT_EQ(decoded.Status, kDecoded) << eci;
        ASSERT_EQ(decoded.Facts.Ecis.size(), 1u);
        EXPECT_EQ(decoded.Facts.Ecis[0].Number, eci);
        EXPECT_EQ(TextOf(decoded), "\xe6\x97\xa5\xe6\x9c\xac text");
    }
    // One past the highest number, 999999. There are no symbols, so the error can come only from
    // the designator.
    WRITE_REQUEST badEci;
    badEci.Eci = 1000000;
    EXPECT_FALSE(WriteSymbol(badEci, error));
    EXPECT_EQ(error, kWriteBadEci);
}

TEST(WriteSymbol, TooLongAndWrongSize) {
    WRITE_REQUEST request;
    request.Symbols.assign(3200, '7'); // 1600 digit pairs: more than 1558 codewords
    int error = 0;
    EXPECT_FALSE(WriteSymbol(request, error));
    EXPECT_EQ(error, kEncodeTooLongForAll);
    request.Symbols.assign(3116, '7'); // exactly the largest symbol
    // 3116 digits are 1558 pairs, which leaves no codeword spare.
    const auto largest = WriteSymbol(request, error);
    ASSERT_TRUE(largest) << error;
    EXPECT_EQ(largest->Symbol.Rows, 144);
    request.Symbols.assign(40, 'a');
    request.Rows = 10;
    request.Columns = 10;
    EXPECT_FALSE(WriteSymbol(request, error));
    EXPECT_EQ(error, kEncodeTooLongForSize);
    // No size has 11 rows and 10 columns. The text is still too long as well, so this also pins
    // that the bad size is the error reported.
    request.Rows = 11;
    EXPECT_FALSE(WriteSymbol(request, error));
    EXPECT_EQ(error, kEncodeBadSize);
}

} // namespace
