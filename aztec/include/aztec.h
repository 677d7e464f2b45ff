// SPDX-License-Identifier: Apache-2.0
// aztec: the Aztec Code (ISO/IEC 24778) shared by every reader and writer.
//
// Symbol geometry of compact (1-4 layers), full-range (1-32 layers) symbols and runes, the
// mode message, codewords with bit stuffing and Reed-Solomon check words (through the codec
// library `coders`), character decoding and the shortest-path encoder. Pure code: no pictures.
//
// Coordinates are symbol coordinates: the centre module is (0, 0), x grows to the right and
// y downwards in the symbol's own frame (the orientation mark of four dark modules top left).
// A module matrix stores row y, column x at modules[y * size + x], 1 = dark.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "symbol_facts.h"

namespace aztec {

// ---------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------

inline constexpr int kMaxCompactLayers = 4;
inline constexpr int kMaxFullRangeLayers = 32;
inline constexpr int kMaxSymbolSize = 151;

// A symbol format: compact or full-range and its layer count. A rune is compact, 0 layers.
struct Shape {
    bool compact = false;
    int layers = 0;
    bool operator==(const Shape&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
};

bool IsValidShape(Shape shape);
inline bool IsRune(Shape shape) {
    return shape.compact && shape.layers == 0;
}
// Modules per side: 11 (rune), 15-27 compact, 19-151 full-range; 0 for an invalid shape.
int SymbolSize(Shape shape);
// Distance of the symbol's outer edge modules from the centre: (SymbolSize - 1) / 2.
int SymbolRadius(Shape shape);
// Modules of the data layers.
int DataModuleCount(Shape shape);
// Bits per codeword (ISO/IEC 24778, 7.3.1.1): 6 for 1-2 layers, 8 for 3-8, 10 for 9-22,
// 12 for 23-32; 0 for a rune or an invalid shape.
int CodewordSize(Shape shape);
// Codewords the layers hold: DataModuleCount / CodewordSize.
int CodewordCount(Shape shape);

// The data modules in the order of the codeword stream: the stream starts in the outermost
// layer. The first DataModuleCount % CodewordSize positions are padding (light) and belong to
// no codeword; then codeword 0 most significant bit first, codeword 1, ...
// Reading this list backwards gives the layers innermost first, each side clockwise from its
// start, the inner module of each pair before the outer one.
const std::vector<Point>& DataModulePositions(Shape shape);

// The mode-message modules in bit order (28 compact, 40 full-range), most significant
// bit of the first nibble first: top side left to right, right side downwards, bottom side
// right to left, left side upwards.
std::span<const Point> ModeMessagePositions(bool compact);

// Whether the module belongs to the reference grid (full-range symbols: every 16th row and
// column from the centre, ISO/IEC 24778, 7.1.4).
bool OnReferenceGrid(Shape shape, Point p);

// Value of a fixed module (bullseye, orientation marks, reference grid): 1 dark, 0 light;
// -1 for a module of the mode message or of the data layers.
int FixedModule(Shape shape, Point p);

// ---------------------------------------------------------------------------------------
// Mode message (ISO/IEC 24778, 7.2): layers and data codewords, with GF(16) check nibbles
// ---------------------------------------------------------------------------------------

struct ModeMessage {
    Shape shape;
    // The field's value + 1 (1..64 compact, 1..2048 full-range); for a rune, its value 0..255.
    int dataCodewords = 0;
    int corrected = 0; // nibbles the check corrected when read
};

// The 28 or 40 mode-message bits (a rune: its value in the compact message, every other bit
// inverted, ISO/IEC 24778, 9).
std::vector<uint8_t> EncodeModeMessage(const ModeMessage& message);
// Decodes bits in ring order. Nothing when the check fails or the bits are too few. With
// allowRune, compact bits that check only as a rune give a rune.
std::optional<ModeMessage> DecodeModeMessage(std::span<const uint8_t> bits, bool compact,
                                             bool allowRune = false);

// ---------------------------------------------------------------------------------------
// Codewords (ISO/IEC 24778, 7.3.1.2 bit stuffing, 7.3.3 Reed-Solomon check words)
// ---------------------------------------------------------------------------------------

// Galois-field polynomial of w-bit symbols: GF(16) x^4+x+1, GF(64) x^6+x+1,
// GF(256) x^8+x^5+x^3+x^2+1, GF(1024) x^10+x^3+1, GF(4096) x^12+x^6+x^5+x^3+1; 0 otherwise.
int FieldPolynomial(int w);

// Cuts the data bits into w-bit codewords: a codeword whose first w - 1 bits are all equal
// gets the opposite bit last (that bit carries no data); the last codeword is filled with ones.
std::vector<unsigned> StuffCodewords(std::span<const uint8_t> bits, int w);
// The data codewords followed by total - data.size() check words. Empty when no code exists.
std::vector<unsigned> AddCheckWords(std::span<const unsigned> data, int w, int total);

// Corrects codewords in place (d data codewords first, the rest check words). Answers the
// number of corrected codewords, or -1 when the word cannot be corrected, the correction
// lies beyond half the check words, or no code exists for these sizes.
int CorrectCodewords(std::vector<unsigned>& codewords, int d, int w);

// Codewords from a bit buffer in innermost-first order (the reverse of the stream):
// codeword c takes positions n*w - 1 - c*w down to n*w - w - c*w (n = bits / w).
std::vector<unsigned> AssembleCodewords(std::span<const uint8_t> innermostFirst, int w);

// ---------------------------------------------------------------------------------------
// Character decoding (ISO/IEC 24778, 7.3.1): five modes, shifts, latches, binary shift,
// FLG(n) for FNC1 and ECI, structured append (8)
// ---------------------------------------------------------------------------------------

enum class Reading {
    // A stream that ends inside a binary run or a flag sequence gives what was read before
    // it; ECI digits out of range are clamped.
    Lenient,
    // Such a stream, a reserved flag or an ECI digit out of range is a failure.
    Strict,
};

struct DecodedData {
    std::string bytes;
    // FNC1 first (FLG(0) before any data: GS1 data), every ECI designator in data order with
    // the byte offset from which it applies, reader initialisation (set by the symbol readers
    // from the mode message), structured append (position, count and the message id, empty
    // when the header has none) and the symbology identifier: "]z0" to "]zB" (FNC1 first
    // adds 1, ECIs 3, a structured-append header 6), "]zC" a rune.
    symbol_facts::SymbolFacts facts;
};

enum class Error {
    None = 0,
    ModeMessage, // the mode message fails its check
    Layers,      // a layer count or codeword count the symbol cannot hold
    Codewords,   // the data codewords cannot be corrected within the code's limits
    StuffedWord, // a data codeword of all zeros or all ones
    Truncated,   // the data end inside a binary run or a flag sequence
    BadFlag,     // a reserved FLG(7) or an ECI digit out of range
    Orientation, // no orientation marks match
    TooLong,     // the data do not fit the largest symbol allowed
    BadOption,   // encoding options out of range
};
// An English sentence for each error.
const char* ErrorText(Error error);

// Decodes the first d codewords of w bits (corrected data codewords) into bytes.
Error DecodeCodewords(std::span<const unsigned> codewords, int d, int w, Reading reading,
                      DecodedData& out);

// ---------------------------------------------------------------------------------------
// Reading a sampled symbol
// ---------------------------------------------------------------------------------------

struct ModuleMatrix {
    int size = 0;
    std::vector<uint8_t> modules; // row-major, 1 = dark
    uint8_t At(int x, int y) const { return modules[static_cast<size_t>(y) * size + x]; }
    void Set(int x, int y, uint8_t v) { modules[static_cast<size_t>(y) * size + x] = v; }
};

// The module value at symbol coordinates: 1 dark, 0 light, -1 outside what was sampled.
using ModuleSampler = std::function<int(Point)>;

// How a sampler's frame maps onto the symbol's own frame.
struct Orientation {
    int quarterTurns = 0; // clockwise turns of the symbol as seen by the sampler
    bool mirrored = false;
    // The sampler's coordinates of a point of the symbol's own frame.
    Point Apply(Point p) const;
};

struct SymbolReading {
    Error error = Error::None;
    ModeMessage mode;
    Orientation orientation;
    int corrected = 0; // data codewords the check corrected
    DecodedData data;
};

// Reads the orientation marks and mode message around the bullseye at (0, 0) of the
// sampler: every orientation whose marks match is tried until a mode message checks.
// compact selects the ring (radius 5 or 7). Runes are reported as compact, 0 layers.
SymbolReading ReadModeRing(const ModuleSampler& sample, bool compact);

// Reads a whole symbol through the sampler: mode ring, then the data layers, correction and
// character decoding. Runes read as their value in three digits.
SymbolReading ReadSymbol(const ModuleSampler& sample, bool compact,
                         Reading reading = Reading::Strict);

// Reads a module matrix holding one symbol (any of the eight orientations), compact or
// full-range told apart by the bullseye and the mode message.
SymbolReading ReadMatrix(const ModuleMatrix& matrix, Reading reading = Reading::Strict);

// ---------------------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------------------

enum class Format { Either, Compact, FullRange };

struct EncodeOptions {
    // Check words at least ecPercent % of the symbol's codewords (rounded up) plus
    // ecExtraWords: ISO/IEC 24778, 11.3 recommends 23 % plus 3 words.
    double ecPercent = 23;
    int ecExtraWords = 3;
    Format format = Format::Either;
    int layers = 0;    // 0: the smallest symbol that fits; else exactly this many
    int eci = -1;      // an ECI designator (0..999999) put before the data; -1 none
    bool gs1 = false;  // FNC1 first; every byte 29 (GS) of the data becomes FLG(0)
    bool rune = false; // the data are a number 0..255 in decimal digits: an 11 x 11 rune
};

struct EncodedSymbol {
    Error error = Error::None;
    std::string message; // why it failed
    ModuleMatrix matrix;
    Shape shape;
    int dataCodewords = 0;
    int checkCodewords = 0;
};

// The bit stream of the data by the shortest encoding over the five modes (7.3.1).
std::vector<uint8_t> EncodeBits(std::span<const uint8_t> data, int eci = -1, bool gs1 = false);

// Encodes bytes into the smallest symbol the options allow.
EncodedSymbol Encode(std::span<const uint8_t> data, const EncodeOptions& options = {});

// Draws a symbol of the given shape around a ready bit stream (stuffed, check words added).
// declaredLayers > 0 writes that layer count into the mode message instead (for tests of
// readers); readerInitialisation sets the field's top bit (ISO/IEC 24778, 9).
struct Drawing {
    int declaredLayers = 0;
    bool readerInitialisation = false;
    double ecPercent = 0; // minimum check words as in EncodeOptions
    int ecExtraWords = 2;
};
EncodedSymbol DrawSymbol(std::span<const uint8_t> bits, Shape shape, const Drawing& drawing = {});

// The symbol of a mode message and codewords placed into a module matrix (all modules set).
ModuleMatrix PlaceSymbol(Shape shape, const ModeMessage& message,
                         std::span<const unsigned> codewords);

} // namespace aztec
