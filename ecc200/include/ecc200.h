// SPDX-License-Identifier: Apache-2.0
// ecc200: the Data Matrix (ECC200) code shared by both Data Matrix modules.
//
// Symbol sizes and module placement (ISO/IEC 16022, 5.8 and Annex F), Reed-Solomon blocks
// over GF(256) (5.7), data decoding in every encodation scheme (5.2) and the encoder.
// Pure code: no picture handling here. The readers sample a symbol into a module matrix
// and hand it to DecodeSymbolMatrix; the writer draws the symbol matrix EncodeSymbol returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symbol_facts.h"

namespace ecc200 {

// ---------------------------------------------------------------------------------------
// Symbol sizes
// ---------------------------------------------------------------------------------------

// One row of the size table. Rectangular symbols have one row of regions, RegionsPerSide of
// them side by side.
struct SIZE_ROW {
    int SymbolRows;
    int SymbolColumns;
    int RegionColumns;
    int RegionRows;
    int DataCodewords;
    int CheckWords;
    int RegionsPerSide;
    int Blocks;
};

inline constexpr int kSizeCount = 30;

// The 24 square sizes in ascending order, then the 6 rectangles. The row number (index + 1)
// is the size number of the encoding interface; 0 there means automatic choice.
inline constexpr std::array<SIZE_ROW, kSizeCount> ECC200_SIZES{{
    {10, 10, 8, 8, 3, 5, 1, 1},          {12, 12, 10, 10, 5, 7, 1, 1},
    {14, 14, 12, 12, 8, 10, 1, 1},       {16, 16, 14, 14, 12, 12, 1, 1},
    {18, 18, 16, 16, 18, 14, 1, 1},      {20, 20, 18, 18, 22, 18, 1, 1},
    {22, 22, 20, 20, 30, 20, 1, 1},      {24, 24, 22, 22, 36, 24, 1, 1},
    {26, 26, 24, 24, 44, 28, 1, 1},      {32, 32, 14, 14, 62, 36, 2, 1},
    {36, 36, 16, 16, 86, 42, 2, 1},      {40, 40, 18, 18, 114, 48, 2, 1},
    {44, 44, 20, 20, 144, 56, 2, 1},     {48, 48, 22, 22, 174, 68, 2, 1},
    {52, 52, 24, 24, 204, 84, 2, 2},     {64, 64, 14, 14, 280, 112, 4, 2},
    {72, 72, 16, 16, 368, 144, 4, 4},    {80, 80, 18, 18, 456, 192, 4, 4},
    {88, 88, 20, 20, 576, 224, 4, 4},    {96, 96, 22, 22, 696, 272, 4, 4},
    {104, 104, 24, 24, 816, 336, 4, 6},  {120, 120, 18, 18, 1050, 408, 6, 6},
    {132, 132, 20, 20, 1304, 496, 6, 8}, {144, 144, 22, 22, 1558, 620, 6, 10},
    {8, 18, 16, 6, 5, 7, 1, 1},          {8, 32, 14, 6, 10, 11, 2, 1},
    {12, 26, 24, 10, 16, 14, 1, 1},      {12, 36, 16, 10, 22, 18, 2, 1},
    {16, 36, 16, 14, 32, 24, 2, 1},      {16, 48, 22, 14, 49, 28, 2, 1},
}};

inline constexpr int kMaxDataCodewords = 1558;
inline constexpr int kMaxTotalCodewords = 2178;

// The rectangular extensions of ISO/IEC 21471 (DMRE), table 7: one row of regions each, one
// Reed-Solomon block each. Size numbers 31..48 follow the 30 above.
inline constexpr int kDmreSizeCount = 18;
inline constexpr std::array<SIZE_ROW, kDmreSizeCount> DMRE_SIZES{{
    {8, 48, 22, 6, 18, 15, 2, 1},
    {8, 64, 14, 6, 24, 18, 4, 1},
    {8, 80, 18, 6, 32, 22, 4, 1},
    {8, 96, 22, 6, 38, 28, 4, 1},
    {8, 120, 18, 6, 49, 32, 6, 1},
    {8, 144, 22, 6, 63, 36, 6, 1},
    {12, 64, 14, 10, 43, 27, 4, 1},
    {12, 88, 20, 10, 64, 36, 4, 1},
    {16, 64, 14, 14, 62, 36, 4, 1},
    {20, 36, 16, 18, 44, 28, 2, 1},
    {20, 44, 20, 18, 56, 34, 2, 1},
    {20, 64, 14, 18, 84, 42, 4, 1},
    {22, 48, 22, 20, 72, 38, 2, 1},
    {24, 48, 22, 22, 80, 41, 2, 1},
    {24, 64, 14, 22, 108, 46, 4, 1},
    {26, 40, 18, 24, 70, 38, 2, 1},
    {26, 48, 22, 24, 90, 42, 2, 1},
    {26, 64, 14, 24, 118, 50, 4, 1},
}};
inline constexpr int kAllSizeCount = kSizeCount + kDmreSizeCount;
// Both tables in size-number order: index i is size number i + 1.
inline constexpr std::array<SIZE_ROW, kAllSizeCount> ALL_SIZES = [] {
    std::array<SIZE_ROW, kAllSizeCount> all{};
    for (int i = 0; i < kSizeCount; ++i)
        all[static_cast<size_t>(i)] = ECC200_SIZES[static_cast<size_t>(i)];
    for (int i = 0; i < kDmreSizeCount; ++i)
        all[static_cast<size_t>(kSizeCount + i)] = DMRE_SIZES[static_cast<size_t>(i)];
    return all;
}();

// Which sizes a lookup may answer with. The readers of the 30 sizes keep refusing a DMRE
// grid as an unknown size; a reader or writer that knows the extensions asks for them.
enum class SizeSet { Iso16022, WithDmre };

// Table row index 0..29 of the symbol with exactly these rows and columns, or -1.
int FindSizeIndex(int rows, int columns);
// The same over the chosen set: an index into ALL_SIZES (30..47 for the DMRE sizes), or -1.
int FindSizeIndex(int rows, int columns, SizeSet sizes);

bool IsSquare(const SIZE_ROW& row);
int MappingRows(const SIZE_ROW& row);
int MappingColumns(const SIZE_ROW& row);
// Data codewords of block b (0-based) when a symbol's data is interleaved over row.Blocks.
int BlockDataLength(const SIZE_ROW& row, int block);
int BlockCheckLength(const SIZE_ROW& row);

// ---------------------------------------------------------------------------------------
// Module matrices and placement
// ---------------------------------------------------------------------------------------

// One byte per module, row-major, row 0 at the top: 1 dark, 0 light. Serves as symbol
// matrix (whole symbol, row 0 the timing row, column 0 the finder column), mapping matrix
// (the data regions joined edge to edge) and the traversal's visited matrix.
struct MODULE_MATRIX {
    int32_t Columns = 0;
    int32_t Rows = 0;
    std::vector<uint8_t> Modules;

    MODULE_MATRIX() = default;
    MODULE_MATRIX(int columns, int rows)
        : Columns(columns), Rows(rows), Modules(static_cast<size_t>(columns) * rows, 0) {}
    uint8_t& At(int row, int column) {
        return Modules[static_cast<size_t>(row) * Columns + column];
    }
    uint8_t At(int row, int column) const {
        return Modules[static_cast<size_t>(row) * Columns + column];
    }
};

// Growable codeword buffer: Codewords.size() is the capacity, Length the codewords held.
struct CW_BUFFER {
    int32_t Length = 0;
    std::vector<uint8_t> Codewords;

    std::span<const uint8_t> Held() const {
        return {Codewords.data(), static_cast<size_t>(Length)};
    }
    void Append(uint8_t codeword);
};

// The five operations of one traversal direction: the utah shape anchored at (row, column),
// then corner patterns 1 to 4. Reading assembles *codeword from 8 modules (each exactly 0 or
// 1); writing spreads *codeword's 8 bits over 8 modules as 0 or 1.
struct ACCESSOR_SET {
    void (*Utah)(MODULE_MATRIX& mapping, int row, int column, uint8_t* codeword);
    std::array<void (*)(MODULE_MATRIX& mapping, uint8_t* codeword), 4> Corners;
};

extern const ACCESSOR_SET READ_ACCESSORS;
extern const ACCESSOR_SET WRITE_ACCESSORS;

// Region interiors of the symbol joined into the mapping matrix; the frames are not read.
// An empty matrix when the symbol is not of the row's size.
MODULE_MATRIX ExtractMapping(const MODULE_MATRIX& symbol, const SIZE_ROW& row);
// The symbol matrix: every region's finder and timing frame around the mapping's modules.
// An empty matrix when the mapping is not of the row's mapping size.
MODULE_MATRIX BuildSymbolMatrix(const MODULE_MATRIX& mapping, const SIZE_ROW& row);
// Runs the placement traversal over the mapping; codewords go to or come from the buffer
// from its Length on (the buffer grows when short). Returns the number of codewords placed.
int PlaceCodewords(MODULE_MATRIX& mapping, CW_BUFFER& buffer, const ACCESSOR_SET& accessors);
// The fixed pattern of the lower-right 2 x 2 that sizes with M x N mod 8 = 4 carry.
void DrawFixedCornerPattern(MODULE_MATRIX& mapping);

// ---------------------------------------------------------------------------------------
// Reed-Solomon blocks
// ---------------------------------------------------------------------------------------

// Corrects one block (data codewords then nroots check words) in place. erasures holds
// positions within the block (0-based) of codewords known to be unreliable; a codec that
// numbers positions in the unshortened 255-symbol word adds pad = 255 - block.size().
// Returns the number of corrected codewords, or -1 when the block cannot be corrected.
using BlockCorrector = int (*)(std::span<uint8_t> block, int nroots, std::span<const int> erasures);

// The corrector built on this library's own codec (ecc200::rs).
int CorrectBlockOwnCodec(std::span<uint8_t> block, int nroots, std::span<const int> erasures);

// The same correction through the codec library coders (field 0x12D, first root alpha^1),
// within the code's reach: 2 x errors + erasures <= nroots, every location inside the block.
int CorrectBlockWithCoders(std::span<uint8_t> block, int nroots, std::span<const int> erasures);
// As CorrectBlockWithCoders, but with erasures given it keeps three check words unused to
// refute a wrong solution: erasures up to the code's limit let any received word pass as
// some codeword, which matters when the erasures are a reader's guesses.
int CorrectBlockWithCodersCautiously(std::span<uint8_t> block, int nroots,
                                     std::span<const int> erasures);

// Blocks of one symbol: block b takes codewords b, b + B, b + 2B, ...
std::vector<std::vector<uint8_t>> SplitIntoBlocks(std::span<const uint8_t> codewords,
                                                  const SIZE_ROW& row);
enum class JoinPart { DataOnly, WholeBlocks };
std::vector<uint8_t> JoinBlocks(const std::vector<std::vector<uint8_t>>& blocks,
                                const SIZE_ROW& row, JoinPart part);
// Appends every block's check words to the data codewords (encoding direction). False on
// a codec failure.
bool AddCheckWords(CW_BUFFER& buffer, const SIZE_ROW& row);

// ---------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------

// Room for the longest text any of the 30 sizes decodes to (1558 digit pairs) plus the NUL;
// equal to the Recognize text buffer of the module contract.
inline constexpr int kTextFieldSize = 4000;

// The facts a message's function codewords carry besides its text (ISO/IEC 16022, 5.2.4)
// go to a symbol_facts::SymbolFacts: FNC1 position, reader programming, macro, structured
// append (position, count, file id first codeword * 256 + second), the ECI designators with
// the byte offset each applies from, and the symbology identifier the reader transmits: "]d1"
// plain, "]d2" FNC1 first, "]d3" FNC1 second; "]d4" to "]d6" the same with ECI designators.
using symbol_facts::Fnc1Position;

enum DecodeStatus : int32_t {
    kDecoded = 0,
    kUnknownSize = 1,
    kUncorrectable = 4,
    kNoBlockBuffer = 5,
    kDataInvalid = 11,
};

struct DECODE_RESULT {
    int32_t Reserved = 0;
    char Text[kTextFieldSize] = {}; // NUL-terminated; may hold NUL bytes before Length
    int32_t Status = kDataInvalid;
    int32_t Length = 0;              // bytes of Text, not counting the terminating NUL
    int32_t Corrected = 0;           // codewords the Reed-Solomon step repaired
    symbol_facts::SymbolFacts Facts; // set with status 0
};

// Looks the size up, reads the codewords, corrects each block with corrector and decodes the
// data. Module bytes: 1 dark, 0 light; any other value marks an undecided module, read as
// light and passed to the corrector as an erasure of its codeword.
// A null corrector means CorrectBlockOwnCodec. A matrix of a DMRE size is an unknown size
// unless sizes says WithDmre.
DECODE_RESULT DecodeSymbolMatrix(int columns, int rows, std::span<const uint8_t> modules,
                                 BlockCorrector corrector = CorrectBlockOwnCodec,
                                 SizeSet sizes = SizeSet::Iso16022);

// Encodation scheme in force while decoding (also the last one latched).
enum DecodeMode : int {
    kModeAscii = 0,
    kModeUpperShift = 1,
    kModeC40 = 3,
    kModeText = 4,
    kModeX12 = 5,
    kModeEdifact = 6,
    kModeBase256 = 7,
};

enum class DataFailure {
    None,
    ReservedCodeword, // an unassigned ASCII codeword (242..253, 255)
    InvalidCodeword,  // a value no encoder writes there (also a function codeword out of place)
    FieldBeyondData,  // a Base256 length running past the data codewords
    TextTooLong,      // more than kTextFieldSize - 1 bytes
};

struct DECODED_DATA {
    std::string Text; // bytes, may include NUL and bytes above 127
    int LastMode = kModeAscii;
    DataFailure Failure = DataFailure::None;
    symbol_facts::SymbolFacts Facts;
    bool Ok() const { return Failure == DataFailure::None; }
};

DECODED_DATA DecodeCodewords(std::span<const uint8_t> codewords);

// ---------------------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------------------

enum EncodeModeCode : int {
    kEncodeAsciiDefault = 0,
    kEncodeAscii = 1,
    kEncodeC40 = 4,
    kEncodeText = 5,
    kEncodeX12 = 6,
    kEncodeEdifact = 7,
    kEncodeBase256 = 8,
};

enum EncodeError : int {
    kEncodeOk = 0,
    kEncodeBadText = 1, // a character outside the mode, or mode code 2 or 3
    kEncodeBadSize = 2, // rows x columns is not a table row
    kEncodeTooLongForSize = 3,
    kEncodeTooLongForAll = 4,
    kEncodeNoBuffer = 5,
    kEncodeNoBlock = 6,
    kEncodeNoMapping = 7,
    // 8 is not used (it was the stage of an allocation-free step)
    kEncodeNoSymbol = 9,
};

struct ENCODE_REQUEST {
    int Columns = 0; // 0 and 0: automatic size choice among the 30 sizes of ISO/IEC 16022
    int Rows = 0;
    int ModeCode = kEncodeAscii;
    SizeSet Sizes = SizeSet::Iso16022; // WithDmre: Rows x Columns may name a DMRE size
};

struct ENCODE_RESULT {
    MODULE_MATRIX Symbol;
    MODULE_MATRIX Mapping;
};

// Codewords of the whole text in one scheme, starting with the scheme's latch. The ending of
// EDIFACT depends on the room left in the symbol: dataCapacity is that symbol's data
// codeword count (kUnboundedCapacity when not yet known). None when a byte is outside the
// scheme or the mode code is not one of EncodeModeCode.
inline constexpr int kUnboundedCapacity = 1 << 30;
std::optional<CW_BUFFER> EncodeText(std::string_view text, int modeCode,
                                    int dataCapacity = kUnboundedCapacity);
// Fills positions Length+1 .. dataCapacity with 129 and then the 253-state pad.
void PadCodewords(CW_BUFFER& buffer, int dataCapacity);
// The whole symbol; error is 0 on success, else one of EncodeError.
std::optional<ENCODE_RESULT> EncodeSymbol(const ENCODE_REQUEST& request, std::string_view text,
                                          int& error);

// ---------------------------------------------------------------------------------------
// Writing with the fewest codewords, FNC1 and ECI
// ---------------------------------------------------------------------------------------

// Mode code of the smallest encodation: the shortest path over every scheme's states.
inline constexpr int kEncodeSmallest = 9;
// In a symbol sequence: FNC1 (a GS1 field separator). 0..255 are bytes.
inline constexpr int kFnc1Symbol = 256;
inline constexpr int kLargestEci = 999999;

enum WriteError : int {
    kWriteBadEci = 10,        // an ECI designator outside 0..999999
    kWriteFnc1OutOfMode = 11, // FNC1 asked of X12, EDIFACT or Base256 (or a fixed C40/TEXT)
};

struct WRITE_REQUEST {
    std::vector<int> Symbols; // bytes 0..255 and kFnc1Symbol
    int ModeCode = kEncodeSmallest;
    bool Gs1 = false; // FNC1 as the first codeword (ISO/IEC 16022, 5.2.4.1)
    int Eci = -1;     // ECI designator written ahead of the data (5.2.4.4); -1 none
    int Columns = 0;  // 0 and 0: the smallest of the 30 sizes that holds the data
    int Rows = 0;
    SizeSet Sizes = SizeSet::WithDmre;
};

// The codewords of an ECI designator: 241, then one to three codewords.
std::vector<uint8_t> EciCodewords(int eci);
// The fewest codewords for the symbols behind the prefix codewords (which are written in
// ASCII, and are part of the result), ending as a symbol of dataCapacity codewords allows.
// None when the symbols do not fit dataCapacity or a symbol is out of range.
std::optional<CW_BUFFER> EncodeSmallest(std::span<const int> symbols,
                                        std::span<const uint8_t> prefix, int dataCapacity);
// The whole symbol: smallest encodation or one scheme, GS1 and ECI; error as EncodeSymbol's
// or one of WriteError.
std::optional<ENCODE_RESULT> WriteSymbol(const WRITE_REQUEST& request, int& error);

// Bytes of the picture Encode draws for the largest symbol (144 x 144) at the largest module
// size (10 pixels) with its one-module quiet zone: 1460 x 1460 pixels, rows padded to 4 bytes.
inline constexpr int kMaxModuleSize = 10;
inline constexpr int kMaxEncodedPictureBytes =
    ((kMaxModuleSize * (144 + 2) + 3) / 4 * 4) * (kMaxModuleSize * (144 + 2));

} // namespace ecc200
