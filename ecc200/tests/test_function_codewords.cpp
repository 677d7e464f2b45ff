// SPDX-License-Identifier: Apache-2.0
// FNC1, structured append, reader programming, macros and ECI: their text, the facts they
// report, the symbology identifier, their interplay with C40/TEXT and Base256, misplaced or
// cut-short function codewords, and symbols of other encoders that use them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ecc200.h"
#include "writer_oracles.h"

using namespace ecc200;
using namespace std::string_literals;

namespace {

// Three C40/TEXT values as the codeword pair that carries them.
std::vector<uint8_t> Pair(int a, int b, int c) {
    // Pair(1, 27, 14) is 1600 + 1080 + 14 + 1 = 2695, which gives {10, 135}. With values up to 39
    // the sum ends at 64000, so the first codeword is at most 250 and cannot be mistaken for the
    // unlatch 254.
    const int v = a * 1600 + b * 40 + c + 1;
    return {static_cast<uint8_t>(v / 256), static_cast<uint8_t>(v % 256)};
}

// The 255-state randomising of a Base256 codeword at 1-based position n.
uint8_t Randomise255(int value, int n) {
    // A length of 1 at position 2 gives 1 + 43 + 1 = 45. The value 232 at position 3 gives 232 +
    // 192 + 1 = 425, which wraps to 169.
    const int r = value + (149 * n) % 255 + 1;
    return static_cast<uint8_t>(r <= 255 ? r : r - 256);
}

// Lets a case mix literal codewords, such as a latch, with the output of Pair.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

using Ecis = std::vector<std::pair<int, int>>; // number, offset

// Structured append as a case states it: position, count, file id.
struct Sequence {
    // Position counts from 1, so zeros in all three fields mean that the symbol belongs to no
    // sequence.
    int Position = 0;
    int Count = 0;
    int FileId = 0;
};

// The cases fill this by position, so the order of the members matters and a new one belongs at
// the end. The defaults describe a plain symbol without function codewords, which lets a case stop
// after the last field that differs.
struct FunctionCase {
    const char* name;
    std::vector<uint8_t> codewords;
    // The bytes expected from the decoder, including the separators and the macro header and
    // trailer it inserts.
    std::string text;
    const char* symbology = "]d1";
    Fnc1Position fnc1 = Fnc1Position::None;
    Ecis ecis = {};
    Sequence sequence = {};
    // 5 or 6 for the two macros, 0 for none.
    int macro = 0;
    bool readerProgramming = false;
};

// These strings have to stand above kCases, which copies them while the globals of this file are
// initialised in order of definition.
const std::string kGs = "\x1d";
// The literal breaks after \x1e because the escape would otherwise swallow the digits 05. The s
// suffix makes the first part a std::string, so that + can join the two.
const std::string kMacro05 = "[)>\x1e"s + "05\x1d";
const std::string kMacro06 = "[)>\x1e"s + "06\x1d";
const std::string kTrailer = "\x1e\x04";

// In ASCII encodation a codeword is the character plus 1, so 66 is A, and a digit pair plus 130,
// so 131 is "01". 230 latches to C40, 239 to TEXT, 231 to Base256, and 254 returns to ASCII.
// Inside Pair, 14 is the first letter, 3 a space, and 1 shifts to the set where 27 is FNC1 and 30
// the upper shift. In the upper shift case the values 30, 1, 27, 14 give the separator first and
// then A + 128 = 0xC1, as the shift waits for the next real character.
const FunctionCase kCases[] = {
    {"FNC1 first marks GS1 then separates",
     {232, 131, 133, 232, 140, 66},
     "0103" + kGs + "10A",
     "]d2",
     Fnc1Position::First},
    {"FNC1 later is a separator", {66, 67, 232, 68}, "AB" + kGs + "C"},
    {"FNC1 after a single digit is a separator", {50, 232, 67}, "1" + kGs + "B"},
    {"FNC1 behind a letter", {66, 232, 131}, "A01", "]d3", Fnc1Position::Second},
    {"FNC1 behind a digit pair", {142, 232, 67}, "12B", "]d3", Fnc1Position::Second},
    {"FNC1 twice at the start", {232, 232, 66}, kGs + "A", "]d2", Fnc1Position::First},
    {"C40 FNC1 as the first character", Join({{230}, Pair(1, 27, 14), {254}}), "A", "]d2",
     Fnc1Position::First},
    {"C40 FNC1 behind one letter", Join({{230}, Pair(14, 1, 27), {254, 131}}), "A01", "]d3",
     Fnc1Position::Second},
    {"C40 FNC1 between characters", Join({{230}, Pair(14, 15, 1), Pair(27, 16, 3), {254}}),
     "AB" + kGs + "C "},
    {"TEXT FNC1 after an ASCII FNC1", Join({{232, 239}, Pair(1, 27, 14), {254}}), kGs + "a", "]d2",
     Fnc1Position::First},
    {"C40 upper shift passes over FNC1",
     Join({{230}, Pair(14, 15, 1), Pair(30, 1, 27), Pair(14, 3, 3), {254}}), "AB" + kGs + "\xc1  "},
    {"ECI of one codeword", {241, 27, 66}, "A", "]d4", Fnc1Position::None, {{26, 0}}},
    {"ECI of two codewords", {66, 241, 131, 112, 67}, "AB", "]d4", Fnc1Position::None, {{1000, 1}}},
    {"ECI smallest of two codewords", {241, 128, 1}, "", "]d4", Fnc1Position::None, {{127, 0}}},
    {"ECI of three codewords",
     {241, 207, 63, 129, 66},
     "A",
     "]d4",
     Fnc1Position::None,
     {{999999, 0}}},
    {"ECI smallest of three codewords",
     {241, 192, 1, 1},
     "",
     "]d4",
     Fnc1Position::None,
     {{16383, 0}}},
    {"ECIs switching inside the text",
     {241, 4, 66, 241, 27, 67},
     "AB",
     "]d4",
     Fnc1Position::None,
     {{3, 0}, {26, 1}}},
    {"GS1 with ECI", {232, 241, 4, 131}, "01", "]d5", Fnc1Position::First, {{3, 0}}},
    {"FNC1 behind a letter then ECI",
     {66, 232, 241, 27, 67},
     "AB",
     "]d6",
     Fnc1Position::Second,
     {{26, 1}}},
    {"Base256 after ECI keeps its bytes",
     {241, 27, 231, Randomise255(2, 4), Randomise255(0xC3, 5), Randomise255(0xA9, 6), 67},
     "\xc3\xa9"
     "B",
     "]d4",
     Fnc1Position::None,
     {{26, 0}}},
    {"Base256 byte 232 is data", {231, Randomise255(1, 2), Randomise255(232, 3)}, "\xe8"},
    {"structured append",
     {233, 0x1E, 12, 34, 66},
     "A",
     "]d1",
     Fnc1Position::None,
     {},
     {2, 3, 12 * 256 + 34}},
    {"structured append last of sixteen",
     {233, 0xF1, 254, 1},
     "",
     "]d1",
     Fnc1Position::None,
     {},
     {16, 16, 254 * 256 + 1}},
    {"FNC1 in fifth position",
     {233, 0x0F, 1, 1, 232, 131},
     "01",
     "]d2",
     Fnc1Position::First,
     {},
     {1, 2, 257}},
    {"FNC1 in sixth position",
     {233, 0x0F, 1, 1, 66, 232, 67},
     "AB",
     "]d3",
     Fnc1Position::Second,
     {},
     {1, 2, 257}},
    {"reader programming", {234, 37, 74}, "$I", "]d1", Fnc1Position::None, {}, {}, 0, true},
    {"macro 05", {236, 66, 142}, kMacro05 + "A12" + kTrailer, "]d1", Fnc1Position::None, {}, {}, 5},
    {"macro 06 trailer after the pad",
     {237, 66, 129, 70},
     kMacro06 + "A" + kTrailer,
     "]d1",
     Fnc1Position::None,
     {},
     {},
     6},
    {"macro behind structured append",
     {233, 0x0F, 1, 1, 236, 66},
     kMacro05 + "A" + kTrailer,
     "]d1",
     Fnc1Position::None,
     {},
     {1, 2, 257},
     5},
    {"macro FNC1 is a separator",
     {236, 66, 232, 67},
     kMacro05 + "A" + kGs + "B" + kTrailer,
     "]d1",
     Fnc1Position::None,
     {},
     {},
     5},
};

// The fixture is empty; it exists so that each case runs and fails as a test of its own.
class FunctionCodewordCase : public testing::TestWithParam<FunctionCase> {};

TEST_P(FunctionCodewordCase, GivesTextAndFacts) {
    const FunctionCase& c = GetParam();
    // Starts from bare data codewords, so neither placement nor error correction can influence the
    // result.
    const DECODED_DATA decoded = DecodeCodewords(c.codewords);
    ASSERT_TRUE(decoded.Ok()) << static_cast<int>(decoded.Failure);
    EXPECT_EQ(decoded.Text, c.text);
    const symbol_facts::SymbolFacts& facts = decoded.Facts;
    // The digit is 1 for plain data, 2 for FNC1 in first and 3 for FNC1 in second position; an ECI
    // adds 3 to each. GS1 with an ECI is therefore "]d5".
    EXPECT_EQ(facts.Identifier, c.symbology);
    EXPECT_EQ(facts.Fnc1, c.fnc1);
    Ecis ecis;
    // The offset counts bytes of decoded text, not codewords: in {66, 241, 131, 112, 67} the
    // designator follows one character, so its offset is 1.
    for (const symbol_facts::EciMark& mark : facts.Ecis)
        ecis.emplace_back(mark.Number, mark.Offset);
    // Two-codeword numbers: {131, 112} is (131 - 128) * 254 + 112 - 1 + 127 = 1000. Three-codeword
    // numbers: {207, 63, 129} is 15 * 64516 + 62 * 254 + 128 + 16383 = 999999.
    EXPECT_EQ(ecis, c.ecis);
    // The codeword after 233 holds both values: the high four bits are the position minus 1, the
    // low four bits 17 minus the count. 0x1E is thus position 2 of 3, and 0xF1 position 16 of 16.
    EXPECT_EQ(facts.SequencePosition, c.sequence.Position);
    EXPECT_EQ(facts.SequenceCount, c.sequence.Count);
    EXPECT_EQ(facts.FileId, c.sequence.FileId);
    EXPECT_EQ(facts.Macro, c.macro);
    EXPECT_EQ(facts.ReaderProgramming, c.readerProgramming);
}

INSTANTIATE_TEST_SUITE_P(Codewords, FunctionCodewordCase, testing::ValuesIn(kCases),
                         [](const auto& param) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so two case names must not differ in
                             // punctuation alone. "macro 05" becomes "macro_05".
                             std::string name;
                             for (char c : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(FunctionCodewords, MisplacedOrCutShortFail) {
    // The kind of failure is part of the contract: a structured append header cut short is
    // FieldBeyondData, while an ECI designator cut short is InvalidCodeword. {241, 254, 254, 254}
    // would work out as 4080890, far above the highest ECI number.
    const struct {
        std::vector<uint8_t> codewords;
        DataFailure failure;
    } cases[] = {
        {{233, 0x0F, 1}, DataFailure::FieldBeyondData},        // header cut short
        {{66, 233, 0x0F, 1, 1}, DataFailure::InvalidCodeword}, // not in first position
        {{233, 0x00, 1, 1}, DataFailure::InvalidCodeword},     // 17 symbols
        {{233, 0x3E, 1, 1}, DataFailure::InvalidCodeword},     // fourth of three
        {{233, 0x0F, 0, 1}, DataFailure::InvalidCodeword},     // file id codeword 0
        {{233, 0x0F, 1, 255}, DataFailure::InvalidCodeword},   // file id codeword 255
        {{66, 234}, DataFailure::InvalidCodeword},             // reader programming late
        {{232, 234}, DataFailure::InvalidCodeword},
        {{66, 236}, DataFailure::InvalidCodeword}, // macro late
        {{236, 237}, DataFailure::InvalidCodeword},
        {{241}, DataFailure::InvalidCodeword}, // ECI without its number
        {{241, 128}, DataFailure::InvalidCodeword},
        {{241, 200, 5}, DataFailure::InvalidCodeword},
        {{241, 0}, DataFailure::InvalidCodeword},
        {{241, 255}, DataFailure::InvalidCodeword},
        {{241, 130, 255}, DataFailure::InvalidCodeword},
        {{241, 254, 254, 254}, DataFailure::InvalidCodeword}, // beyond 999999
        {{242}, DataFailure::ReservedCodeword},
        {{66, 253}, DataFailure::ReservedCodeword},
        {{255}, DataFailure::ReservedCodeword},
    };
    for (const auto& c : cases) {
        const DECODED_DATA decoded = DecodeCodewords(c.codewords);
        // The codewords are printed on failure because the cases have no names.
        EXPECT_EQ(decoded.Failure, c.failure) << testing::PrintToString(c.codewords);
    }
}

TEST(FunctionCodewords, MacroTrailerMustFitTheText) {
    // 1558 digit pairs fill 3116 bytes; a macro header and trailer still fit.
    std::vector<uint8_t> codewords(kMaxDataCodewords, 229);
    // The macro codeword takes the place of one digit pair, so 1557 pairs give 3114 digits. With 7
    // header bytes and 2 trailer bytes the text is 3123 bytes long, more than digit pairs alone
    // can reach.
    codewords[0] = 236;
    const DECODED_DATA decoded = DecodeCodewords(codewords);
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded.Text.size(), kMacro05.size() + 2u * (kMaxDataCodewords - 1) + 2);
    EXPECT_EQ(decoded.Text.substr(decoded.Text.size() - 2), kTrailer);
}

// Takes a whole symbol, where the tests above begin at the data codewords.
DECODE_RESULT DecodeMatrix(const MODULE_MATRIX& symbol) {
    return DecodeSymbolMatrix(symbol.Columns, symbol.Rows, symbol.Modules);
}

// Uses the stored length rather than a terminator, so a zero byte would not end the text early.
std::string TextOf(const DECODE_RESULT& result) {
    return {result.Text, static_cast<size_t>(result.Length)};
}

TEST(FunctionCodewords, ReadsGs1SymbolsOfDmtxwrite) {
    if (!writer_oracles::Installed("/usr/bin/dmtxwrite"))
        GTEST_SKIP() << "dmtxwrite not installed";
    // '~' stands for FNC1 on dmtxwrite's side.
    const std::string elements[] = {"~0109501101530003~17140704~10AB-123", "~10ABC~21XYZ",
                                    "~01034531200000111719112510ABCD1234",
                                    "~2112345678901~240ABCdef~91hello world"};
    for (const std::string& input : elements) {
        // The leading FNC1 marks the symbol as GS1 and leaves no text, so its '~' is dropped;
        // later ones become separators. "~10ABC~21XYZ" is expected as "10ABC", 0x1d, "21XYZ".
        std::string expected = input.substr(1);
        for (char& c : expected)
            c = c == '~' ? '\x1d' : c;
        // Running the same elements through several encodation schemes brings FNC1 to the reader
        // in different surroundings.
        for (const char* scheme : {"a", "c", "t", "b", "8"}) {
            SCOPED_TRACE(input + " scheme " + scheme);
            // 126 is the character code of '~', which ties this option to the inputs above.
            const MODULE_MATRIX symbol =
                writer_oracles::DmtxwriteSymbol(input, "-G 126 -e "s + scheme);
            ASSERT_GT(symbol.Rows, 0);
            const DECODE_RESULT decoded = DecodeMatrix(symbol);
            ASSERT_EQ(decoded.Status, kDecoded) << symbol.Rows << "x" << symbol.Columns;
            EXPECT_EQ(TextOf(decoded), expected);
            EXPECT_EQ(decoded.Facts.Fnc1, Fnc1Position::First);
            EXPECT_EQ(decoded.Facts.Identifier, "]d2");
        }
    }
}

TEST(FunctionCodewords, ReadsMacroSymbolsOfZXingWriter) {
    if (!writer_oracles::Installed("/usr/bin/ZXingWriter"))
        GTEST_SKIP() << "ZXingWriter not installed";
    // The first two texts have a full header and trailer, which the writer is expected to shorten
    // to a macro codeword. The text reads the same with or without that, so only the macro number
    // tells the cases apart.
    const struct {
        std::string text;
        int macro;
    } cases[] = {
        {kMacro05 + "ABC123" + kTrailer, 5},
        {kMacro06 + "1JUN043170000" + "\x1d" + "7Q10GR" + kTrailer, 6},
        {kMacro05 + "ABC123", 0}, // no trailer: plain text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro);
        const MODULE_MATRIX symbol = writer_oracles::ZXingWriterSymbol(c.text);
        ASSERT_GT(symbol.Rows, 0);
        const DECODE_RESULT decoded = DecodeMatrix(symbol);
        ASSERT_EQ(decoded.Status, kDecoded) << symbol.Rows << "x" << symbol.Columns;
        EXPECT_EQ(TextOf(decoded), c.text);
        EXPECT_EQ(decoded.Facts.Macro, c.macro);
    }
}

} // namespace

namespace corpus_check {

// Binary mode keeps line ends as they are stored. A file that cannot be opened gives an empty
// string rather than an error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Code points below 0x80 take one byte, those below 0x800 two, the rest three. U+0430 becomes 0xC0
// | 0x10 = 0xD0 and 0x80 | 0x30 = 0xB0.
void AppendUtf8(std::string& out, int codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The text in UTF-8, each byte read in the character set its ECI designator names: ISO/IEC
// 8859-1 before any designator and for ECI 3, ISO/IEC 8859-5 for ECI 7. Enough for the
// corpus picture; the reader itself passes the bytes on unchanged.
std::string Utf8ThroughEcis(const std::string& text,
                            const std::vector<symbol_facts::EciMark>& marks) {
    std::string out;
    int eci = 3;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A loop rather than a single test, because several designators can share one offset; the
        // last of them then applies. The marks have to be in order of rising offset.
        while (next < marks.size() && static_cast<size_t>(marks[next].Offset) <= i)
            eci = marks[next++].Number;
        const int b = static_cast<unsigned char>(text[i]);
        // From 0xA1 up, ISO/IEC 8859-5 lies 0x360 below its Unicode code points, so 0xD0 becomes
        // U+0430. The three excluded bytes do not follow that distance. Other bytes keep their own
        // value as code point, which is what ISO/IEC 8859-1 needs.
        const bool cyrillic = eci == 7 && b >= 0xA1 && b != 0xAD && b != 0xF0 && b != 0xFD;
        AppendUtf8(out, cyrillic ? b + 0x360 : b);
    }
    return out;
}

// Clean pictures of the corpus whose symbols use function codewords, sampled module by
// module (the picture search is tested with the modules).
TEST(FunctionCodewords, CorpusPicturesDecode) {
    const std::string folder = std::string(TAVLIN_CORPUS_DIR) + "/datamatrix/";
    // A missing corpus fails the test here at once, unlike a missing writer program, which only
    // skips its test.
    ASSERT_TRUE(std::ifstream(folder + "eci.png")) << "corpus not present";
    // ASSERT macros return void and cannot be used in a lambda that returns a value, so EXPECT
    // records the missing picture and an empty result is handed back.
    const auto decode = [&](const std::string& name) {
        const auto bitmap = writer_oracles::ReadPictureFile(folder + name + ".png");
        EXPECT_TRUE(bitmap) << name;
        return bitmap ? DecodeMatrix(writer_oracles::SampleSymbol(*bitmap)) : DECODE_RESULT{};
    };

    const DECODE_RESULT gs1 = decode("gs1-figure-4.15.1-2-32x32");
    ASSERT_EQ(gs1.Status, kDecoded);
    EXPECT_EQ(TextOf(gs1), FileBytes(folder + "gs1-figure-4.15.1-2-32x32.txt"));
    EXPECT_EQ(gs1.Facts.Identifier, "]d2");

    const DECODE_RESULT reader = decode("readerinit");
    ASSERT_EQ(reader.Status, kDecoded);
    EXPECT_EQ(TextOf(reader), FileBytes(folder + "readerinit.txt"));
    EXPECT_TRUE(reader.Facts.ReaderProgramming);

    const DECODE_RESULT mixed = decode("eci-mixed");
    ASSERT_EQ(mixed.Status, kDecoded);
    // Compared as raw bytes, because the reader does not convert character sets.
    EXPECT_EQ(TextOf(mixed), FileBytes(folder + "eci-mixed.bin"));
    EXPECT_EQ(mixed.Facts.Ecis.size(), 6u);
    EXPECT_EQ(mixed.Facts.Identifier, "]d4");

    const DECODE_RESULT eci = decode("eci");
    ASSERT_EQ(eci.Status, kDecoded);
    // The expected file is UTF-8, so this text has to be converted through its designators before
    // the comparison.
    EXPECT_EQ(Utf8ThroughEcis(TextOf(eci), eci.Facts.Ecis), FileBytes(folder + "eci.txt"));
}

} // namespace corpus_check
