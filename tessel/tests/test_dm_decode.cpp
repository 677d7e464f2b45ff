// SPDX-License-Identifier: Apache-2.0
// Block correction through the codec library: within the code's reach, and never a word made
// up from erasures alone.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dm_decode.h"
#include "ecc200.h"

namespace {

// A 12 x 12 symbol's block: 5 data codewords and 7 check words.
std::vector<uint8_t> ValidBlock() {
    const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[1];
    ecc200::CW_BUFFER buffer;
    for (uint8_t c : {66, 67, 68, 129, 70})
        buffer.Append(c);
    EXPECT_TRUE(ecc200::AddCheckWords(buffer, row));
    return {buffer.Codewords.begin(), buffer.Codewords.begin() + buffer.Length};
}

TEST(DmDecode, CorrectionStaysWithinTheCodesReach) {
    struct Case {
        const char* name;
        std::vector<int> errors, erasures;
        bool accepted;
    } cases[] = {
        {"three errors of seven check words", {0, 5, 9}, {}, true},
        {"four errors are beyond seven check words", {0, 3, 5, 9}, {}, false},
        {"two erasures keep three check words to verify", {}, {1, 2}, true},
        {"erasures using up the check words are refused", {}, {0, 1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = ValidBlock();
        const std::vector<uint8_t> good = block;
        for (int e : c.errors)
            block[static_cast<size_t>(e)] ^= 0x5A;
        for (int e : c.erasures)
            block[static_cast<size_t>(e)] ^= 0x33;
        const int corrected = ecc200::CorrectBlockWithCodersCautiously(block, 7, c.erasures);
        EXPECT_EQ(corrected >= 0, c.accepted) << c.name;
        EXPECT_EQ(block == good, c.accepted) << c.name;
    }
}

// Random words with every check word spent on erasures would all "decode"; none may.
TEST(DmDecode, RandomWordsWithErasuresAreRefused) {
    std::mt19937 random(5);
    for (int i = 0; i < 500; ++i) {
        std::vector<uint8_t> block(12);
        for (uint8_t& b : block)
            b = static_cast<uint8_t>(random());
        const std::vector<int> erasures{0, 2, 4, 6, 8, 10, 11};
        EXPECT_LT(ecc200::CorrectBlockWithCodersCautiously(block, 7, erasures), 0) << i;
    }
}

// A 144 x 144 symbol drawn with its check words interleaved from the two short blocks on
// (as some writers do): read, also with damage the blocks can take; never read with more.
TEST(DmDecode, Symbol144WithCheckWordsFromTheShortBlocksOn) {
    const std::string text(1200, 'x');
    ecc200::ENCODE_REQUEST request;
    request.Rows = request.Columns = 144;
    int error = 0;
    const auto encoded = ecc200::EncodeSymbol(request, text, error);
    ASSERT_TRUE(encoded.has_value());
    const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[23];
    ASSERT_EQ(row.SymbolRows, 144);
    ecc200::MODULE_MATRIX mapping = ecc200::ExtractMapping(encoded->Symbol, row);
    ecc200::CW_BUFFER standard;
    ecc200::PlaceCodewords(mapping, standard, ecc200::READ_ACCESSORS);
    ASSERT_EQ(standard.Length, row.DataCodewords + row.CheckWords);
    // Check word j of block b (of 10) goes where the standard puts that of block b + 2.
    ecc200::CW_BUFFER drawn = standard;
    drawn.Length = 0;
    for (int k = 0; k < row.CheckWords; ++k) {
        const int b = k % 10, j = k / 10;
        drawn.Codewords[size_t(row.DataCodewords + (b + 2) % 10 + 10 * j)] =
            standard.Codewords[size_t(row.DataCodewords + k)];
    }
    ecc200::MODULE_MATRIX writersMapping(mapping.Columns, mapping.Rows);
    ecc200::PlaceCodewords(writersMapping, drawn, ecc200::WRITE_ACCESSORS);
    const ecc200::MODULE_MATRIX symbol = ecc200::BuildSymbolMatrix(writersMapping, row);
    ASSERT_NE(ecc200::DecodeSymbolMatrix(144, 144, symbol.Modules).Status, ecc200::kDecoded)
        << "the symbol must not be in the standard's order";

    // Random modules inside the frame: 60 flips stay well within 31 errors a block.
    const auto damaged = [&](int flips) {
        std::vector<uint8_t> modules = symbol.Modules;
        std::mt19937 random(3);
        for (int i = 0; i < flips; ++i) {
            const int r = 1 + int(random() % 142), c = 1 + int(random() % 142);
            modules[size_t(r) * 144 + c] ^= 1;
        }
        return modules;
    };
    struct Case {
        const char* name;
        int flips;
        bool read;
    } cases[] = {
        {"clean", 0, true},
        {"a few errors in every block", 60, true},
        {"errors beyond the blocks' reach", 3000, false},
    };
    for (const Case& c : cases) {
        const auto found = tessel::DecodeDataMatrix(144, 144, damaged(c.flips));
        EXPECT_EQ(found.has_value(), c.read) << c.name;
        if (found) {
            EXPECT_EQ(found->Text, text) << c.name;
        }
    }
}

} // namespace
