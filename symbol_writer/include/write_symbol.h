// SPDX-License-Identifier: Apache-2.0
// Writing a Data Matrix (ECC200, DMRE) or Aztec symbol: a text or bytes and the symbol's
// options in, the module matrix out, or a refusal that says why. Every writer of the system
// (the modules' exports, the command line, the library) goes through here, so that the same
// request gives the same symbol and the same refusal everywhere. A pure codec: no pictures,
// no module contract.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace symbol_writer {

enum class Symbology { DataMatrix, Aztec };

// Data Matrix encodation schemes (ISO/IEC 16022, 5.2); Smallest mixes them for the fewest
// codewords. Aztec has no choice of scheme: it is always written the shortest way.
enum class Mode { Smallest, Ascii, C40, Text, X12, Edifact, Base256 };

enum class AztecForm { Either, Compact, FullRange };

// What the symbol is to look like, apart from its data.
struct SymbolShape {
    Symbology Code = Symbology::DataMatrix;
    Mode Scheme = Mode::Smallest;
    int Rows = 0;      // Data Matrix: rows x columns of a square, rectangular or DMRE size;
    int Columns = 0;   // 0 x 0 for the smallest that holds the data
    int EcPercent = 0; // Aztec: check-word share, 5..90 percent; 0 for 23
    int Layers = 0;    // Aztec: 1..32 (1..4 compact); 0 for the fewest
    AztecForm Form = AztecForm::Either;
    int Rune = -1; // Aztec: a rune 0..255 in place of data; -1 none
};

struct WriteRequest {
    std::string Data; // UTF-8 text, or bytes of any value when Raw
    bool Raw = false;
    bool Gs1 = false; // Data is a GS1 element string, "(01)0950...(10)AB" or with GS separators
    int Eci = -1;     // -1: ISO/IEC 8859-1 when the text fits, else UTF-8 under ECI 26; else
                      // the text in that designator's character set (Raw: bytes as they are)
    SymbolShape Shape;
};

// The bytes a symbol carries, as the encoder takes them.
struct SymbolData {
    std::string Bytes; // GS1: the element string, a GS (29) behind each variable-length field
    int Eci = -1;      // designator written ahead of the bytes; -1 none
    bool Gs1 = false;  // FNC1 first, every GS written as FNC1
};

struct ModuleMatrix {
    int Rows = 0;
    int Columns = 0;
    std::vector<std::uint8_t> Modules; // row after row, row 0 at the top: 1 dark, 0 light
};

enum class Failure {
    None,
    Request,  // the options contradict each other or the data is not what they say
    Encoding, // the data cannot be written as asked (too long, a character out of the mode)
};

struct WriteOutcome {
    Failure Failed = Failure::None;
    int EncoderError = 0; // Encoding: the Data Matrix encoder's error, or 100 + the Aztec one
    std::string Message;  // on failure: the cause in English, naming the offending part
    ModuleMatrix Symbol;  // on success
    bool Ok() const { return Failed == Failure::None; }
};

struct PreparedData {
    SymbolData Data;
    std::string Error; // the request is refused: why
};

// Why the shape cannot be written (options of the other symbology, sizes and ranges out of
// their tables), or empty.
std::string CheckShape(const SymbolShape& shape);

// The bytes for the request: GS1 element strings checked and joined, texts in ISO/IEC 8859-1
// or under an ECI, bytes as given; refused with the reason when the options contradict each
// other or the data.
PreparedData PrepareData(const WriteRequest& request);

// The symbol of prepared bytes in the shape asked.
WriteOutcome EncodeData(const SymbolData& data, const SymbolShape& shape);

// PrepareData, then EncodeData.
WriteOutcome WriteSymbol(const WriteRequest& request);

// Names in any letter case: "DataMatrix" or "Aztec"; "smallest", "ascii", "c40", "text",
// "x12", "edifact", "base256".
std::optional<Symbology> SymbologyNamed(std::string_view name);
std::optional<Mode> ModeNamed(std::string_view name);
const char* ModeName(Mode mode);

} // namespace symbol_writer
