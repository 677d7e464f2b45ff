// SPDX-License-Identifier: Apache-2.0
// The writing pipeline: what the data becomes (character set, ECI, GS1 fields), the refusals
// of contradicting options with their reasons, and the encoders reached with the shape.
#include <gtest/gtest.h>

#include <string>

#include "write_symbol.h"

namespace {

using namespace symbol_writer;

// Drives PrepareData and WriteSymbol with tables of requests and compares the prepared bytes, the
// refusal messages, the symbol sizes and the kind of failure. Text and Aztec build a request with
// default options, and each test then changes just the fields its case is about. SCOPED_TRACE puts
// the case's name into a failure report. The last test checks the name lookups on their own.
WriteRequest Text(std::string data) {
    WriteRequest request;
    request.Data = std::move(data);
    return request;
}

WriteRequest Aztec(std::string data) {
    WriteRequest request = Text(std::move(data));
    request.Shape.Code = Symbology::Aztec;
    return request;
}

TEST(WriteSymbol, DataIsPreparedByTheTextRules) {
    // Bytes is a std::string, not a C string, so that an expected value can hold NUL.
    struct Case {
        const char* Name;
        WriteRequest Request;
        std::string Bytes;
        int Eci;
    };
    // The length is given because the literal holds a NUL: built from the pointer alone, the
    // string would end after "a". The byte 0xFF cannot occur in UTF-8, so the case also shows that
    // raw data skips that check.
    WriteRequest raw = Text(std::string("a\0\xff", 3));
    raw.Raw = true;
    // D0 96 is U+0416, a single byte B6 in ISO/IEC 8859-5.
    WriteRequest cyrillic = Text("\xD0\x96");
    cyrillic.Eci = 7; // ISO/IEC 8859-5
    WriteRequest gs1 = Text("(01)09501101530003(10)AB(17)140704");
    gs1.Gs1 = true;
    // In the second case C3 83 C2 A9 is U+00C3 U+00A9, in ISO/IEC 8859-1 the bytes C3 A9. Those
    // are also valid UTF-8 for U+00E9, so ECI 3 is expected. In the first case FC cannot begin a
    // UTF-8 character, so no designator is needed. The literals are split before "e" because a hex
    // escape would take it as another digit.
    const Case cases[] = {
        {"ISO 8859-1 text without a designator",
         Text("Gr\xC3\xBC\xC3\x9F"
              "e"),
         "Gr\xFC\xDF"
         "e",
         -1},
        {"ISO 8859-1 bytes that would read as other UTF-8 under ECI 3", Text("\xC3\x83\xC2\xA9"),
         "\xC3\xA9", 3},
        {"text beyond ISO 8859-1 as UTF-8 under ECI 26", Text("\xE6\xBC\xA2"), "\xE6\xBC\xA2", 26},
        {"raw bytes unchanged, NUL included", raw, std::string("a\0\xff", 3), -1},
        {"text in the asked ECI's character set", cyrillic, "\xB6", 7},
        {"GS1 printed form to fields, GS behind a variable-length one", gs1,
         "0109501101530003"
         "10AB\x1d"
         "17140704",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PreparedData prepared = PrepareData(c.Request);
        // ASSERT leaves the whole test, so the cases after a refused one do not run.
        ASSERT_EQ(prepared.Error, "");
        EXPECT_EQ(prepared.Data.Bytes, c.Bytes);
        EXPECT_EQ(prepared.Data.Eci, c.Eci);
        EXPECT_EQ(prepared.Data.Gs1, c.Request.Gs1);
    }
}

TEST(WriteSymbol, ContradictionsAreRefusedWithTheirReason) {
    // Said is a part of the expected message, enough to tell which check refused the request.
    struct Case {
        const char* Name;
        WriteRequest Request;
        const char* Said;
    };
    WriteRequest runeWithText = Aztec("text");
    runeWithText.Shape.Rune = 5;
    // The text is empty so that the rule against data beside a rune plays no part.
    WriteRequest runeOfDataMatrix = Text("");
    runeOfDataMatrix.Shape.Rune = 5;
    WriteRequest runeWithLayers = Aztec("");
    runeWithLayers.Shape.Rune = 5;
    runeWithLayers.Shape.Layers = 2;
    WriteRequest aztecMode = Aztec("x");
    aztecMode.Shape.Scheme = Mode::C40;
    WriteRequest aztecRows = Aztec("x");
    aztecRows.Shape.Rows = aztecRows.Shape.Columns = 16;
    WriteRequest compactLayers = Aztec("x");
    // Five layers are within the general limit of 32, so only the compact rule can refuse them.
    compactLayers.Shape.Form = AztecForm::Compact;
    compactLayers.Shape.Layers = 5;
    WriteRequest layersOfDataMatrix = Text("x");
    layersOfDataMatrix.Shape.Layers = 3;
    WriteRequest oddSize = Text("x");
    oddSize.Shape.Rows = 9;
    oddSize.Shape.Columns = 9;
    // The element string itself is well formed. The mode is refused before ParseGs1 is reached.
    WriteRequest gs1InEdifact = Text("0109501101530003");
    gs1InEdifact.Gs1 = true;
    gs1InEdifact.Shape.Scheme = Mode::Edifact;
    WriteRequest badCheckDigit = Text("(01)09501101530004");
    badCheckDigit.Gs1 = true;
    WriteRequest plainAsGs1 = Text("hello");
    plainAsGs1.Gs1 = true;
    // 999 lies within 0 to 999999 and passes the range check. The refusal comes later, from
    // TextForSymbol, which finds no character set for it.
    WriteRequest unknownEci = Text("x");
    unknownEci.Eci = 999;
    // U+6F22 does not exist in ISO/IEC 8859-1. With no ECI asked for, the same text would go out
    // as UTF-8 under ECI 26, but an explicit designator is never exchanged for another.
    WriteRequest outsideEci = Text("\xE6\xBC\xA2");
    outsideEci.Eci = 3;
    // In the last case C3 opens a two-byte UTF-8 character and "(" cannot continue it.
    const Case cases[] = {
        {"a rune with a text", runeWithText, "a rune carries no data"},
        {"a rune of Data Matrix", runeOfDataMatrix, "Aztec's, not Data Matrix's"},
        {"a rune with layers", runeWithLayers, "a rune is a fixed 11x11 symbol"},
        {"an encodation mode for Aztec", aztecMode, "Aztec has no c40 mode"},
        {"rows x columns for Aztec", aztecRows, "Aztec sizes are chosen by layers"},
        {"five compact layers", compactLayers, "compact Aztec symbols have 1 to 4 layers"},
        {"layers for Data Matrix", layersOfDataMatrix, "Aztec's, not Data Matrix's"},
        {"a size no table has", oddSize, "no Data Matrix symbol is 9x9"},
        {"GS1 in EDIFACT", gs1InEdifact, "GS1 data needs the smallest or the ASCII mode"},
        {"a wrong GS1 check digit", badCheckDigit, "(01): check digit is 4, 3 expected"},
        {"a plain text as GS1", plainAsGs1, "GS1"},
        {"an ECI of no character set", unknownEci, "ECI 999 names no character set"},
        {"a text outside the ECI's set", outsideEci, "does not fit the character set of ECI 3"},
        {"a text that is not UTF-8", Text("\xC3("), "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const WriteOutcome outcome = WriteSymbol(c.Request);
        EXPECT_EQ(outcome.Failed, Failure::Request);
        EXPECT_NE(outcome.Message.find(c.Said), std::string::npos) << outcome.Message;
        // A refusal must not leave a partly built symbol behind.
        EXPECT_TRUE(outcome.Symbol.Modules.empty());
    }
}

TEST(WriteSymbol, ShapesReachTheEncoders) {
    struct Case {
        const char* Name;
        WriteRequest Request;
        int Rows;
        int Columns;
    };
    // Accepted because CheckDataMatrixShape looks the size up in the set that includes the DMRE
    // sizes.
    WriteRequest dmre = Text("DMRE");
    dmre.Shape.Rows = 8;
    dmre.Shape.Columns = 48;
    // No text here, since a rune with data would be refused.
    WriteRequest rune = Aztec("");
    rune.Shape.Rune = 25;
    // The form is set because one digit would also fit a smaller compact symbol.
    WriteRequest fullRange = Aztec("1");
    fullRange.Shape.Form = AztecForm::FullRange;
    // A compact symbol has 11 + 4 x layers modules a side, so three layers give 23.
    WriteRequest threeLayers = Aztec("1");
    threeLayers.Shape.Layers = 3;
    threeLayers.Shape.Form = AztecForm::Compact;
    const Case cases[] = {
        {"smallest square for a digit pair", Text("12"), 10, 10},
        {"a DMRE size", dmre, 8, 48},
        {"a rune", rune, 11, 11},
        {"full-range of one layer", fullRange, 19, 19},
        {"compact of three layers", threeLayers, 23, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const WriteOutcome outcome = WriteSymbol(c.Request);
        ASSERT_TRUE(outcome.Ok()) << outcome.Message;
        EXPECT_EQ(outcome.Symbol.Rows, c.Rows);
        EXPECT_EQ(outcome.Symbol.Columns, c.Columns);
        // One entry per module and no quiet zone: 8 x 48 must give 384.
        EXPECT_EQ(outcome.Symbol.Modules.size(), static_cast<size_t>(c.Rows) * c.Columns);
    }
}

TEST(WriteSymbol, DataBeyondTheSymbolIsAnEncodingFailure) {
    // The largest Data Matrix symbol, 144x144, holds 3116 digits. 3200 pass every request check
    // and fail only in the encoder.
    WriteRequest tooLong = Text(std::string(3200, '7'));
    EXPECT_EQ(WriteSymbol(tooLong).Failed, Failure::Encoding);
    WriteRequest lowerInC40 = Text("abc");
    // X12 has no lower-case letters. The mode is valid for the symbology, so the text is what
    // fails, hence Encoding rather than Request.
    lowerInC40.Shape.Scheme = Mode::X12;
    const WriteOutcome outcome = WriteSymbol(lowerInC40);
    EXPECT_EQ(outcome.Failed, Failure::Encoding);
    EXPECT_NE(outcome.Message.find("x12 mode cannot write"), std::string::npos) << outcome.Message;
}

TEST(WriteSymbol, NamesInAnyLetterCase) {
    EXPECT_EQ(SymbologyNamed("AZTEC"), Symbology::Aztec);
    EXPECT_EQ(SymbologyNamed("DataMatrix"), Symbology::DataMatrix);
    EXPECT_EQ(SymbologyNamed("qr"), std::nullopt);
    EXPECT_EQ(ModeNamed("C40"), Mode::C40);
    // The short spelling is not in the name table and has its own comparison in ModeNamed.
    EXPECT_EQ(ModeNamed("B256"), Mode::Base256);
    EXPECT_EQ(ModeNamed("Smallest"), Mode::Smallest);
    EXPECT_EQ(ModeNamed("c41"), std::nullopt);
}

} // namespace
