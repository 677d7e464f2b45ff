// SPDX-License-Identifier: Apache-2.0
// The contract between the program and its symbology modules (dll/*.so).
//
// Every module is a shared library exporting plain C functions bound by name right before
// use. Pictures cross as lisomat::IMG records by value; texts as NUL-terminated 8-bit strings
// in buffers the caller supplies (sizes below). Russian messages are Windows-1251 bytes.
#pragma once

#include <cstdint>

#include "lisomat.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace contract {

// Buffer sizes the program gives.
inline constexpr int kRecognizeTextSize = 4000; // text of Recognize
inline constexpr int kDecodeTextSize = 4080;    // text of Decode
inline constexpr int kMessageSize = 256;        // ErrorsInfo, Info, QueryCode, QueryMode
inline constexpr int kCornerCount = 8;          // x0, y0, ..., x3, y3

// Language numbers for ErrorsInfo.
inline constexpr int kLanguageRussian = 0; // Windows-1251
inline constexpr int kLanguageEnglish = 1;

// Result codes shared by every module.
inline constexpr int kSuccess = 0;
inline constexpr int kInternalError = -1; // exception caught inside the module
inline constexpr int kEscapedError = -10; // set by the program, never by a module
inline constexpr int kEncodeErrorBase = 1000;

// Export names.
inline constexpr const char* kVersion = "Version";
inline constexpr const char* kInfo = "Info";
inline constexpr const char* kErrorsInfo = "ErrorsInfo";
inline constexpr const char* kRecognize = "Recognize";
inline constexpr const char* kDecode = "Decode";
inline constexpr const char* kEncode = "Encode";
inline constexpr const char* kTestEncode = "TestEncode";
inline constexpr const char* kQueryCode = "QueryCode";
inline constexpr const char* kQueryMode = "QueryMode";
inline constexpr const char* kQuerySize = "QuerySize";
inline constexpr const char* kOldFormat = "OldFormat";
// Optional: Recognize that also reports the symbol's facts in a SYMBOL_INFO.
inline constexpr const char* kRecognizeEx = "RecognizeEx";
// Optional: every symbol of the gray picture as loaded (see RecognizeAllFn below).
inline constexpr const char* kRecognizeAll = "RecognizeAll";
// Optional: a symbol's module matrix from bytes of any value and an options record.
inline constexpr const char* kEncodeMatrix = "EncodeMatrix";
// Optional marker (an int of 1): Encode takes its text as UTF-8, not as 8-bit bytes, and
// writes a text beyond ISO/IEC 8859-1 under ECI 26 itself.
inline constexpr const char* kEncodeUtf8 = "EncodeUtf8";
// Optional: the name of QuerySize's entry, for lists whose sizes share dimensions (Aztec
// compact and full-range symbols of 19 x 19 to 27 x 27).
inline constexpr const char* kQuerySizeName = "QuerySizeName";
// Optional: whether an entry of the mode or size list fits a symbology of the code list, for
// modules that write several symbologies (see QueryFitsFn).
inline constexpr const char* kQueryFits = "QueryFits";
// Optional: the module's own texts in a language (see QueryTextFn).
inline constexpr const char* kQueryText = "QueryText";
// Optional: how far a reading got before it failed with a result code (see FailureDepthFn).
inline constexpr const char* kFailureDepth = "FailureDepth";

// Depths FailureDepth answers, deepest last. Of several modules' failures on one picture the
// deepest says most about it: an Aztec symbol with damaged data says more through an Aztec
// module than "not found" through a Data Matrix module tried after it.
inline constexpr int kDepthNothingFound = 0; // no symbol found; also any code of no depth
inline constexpr int kDepthSymbolFound = 1;  // a symbol found; its geometry or size failed
inline constexpr int kDepthDataRead = 2;     // its modules sampled; correction or decoding failed

// Lists of QueryFits and QueryText.
inline constexpr int kListCodes = 0;
inline constexpr int kListModes = 1;
inline constexpr int kListSizes = 2;
inline constexpr int kListDescription = 3; // QueryText only: Info's text, index 0

// RecognizeAll: text bytes one result record holds (an Aztec symbol of 32 layers carries at
// most 3832 digits), and bits of RECOGNIZE_OPTIONS::Symbologies.
inline constexpr int kResultTextSize = 4096;
inline constexpr int kSymbologyDataMatrix = 1;
inline constexpr int kSymbologyAztec = 2;

// EncodeMatrix: the largest symbol any module writes (Aztec, 32 layers) is 151 x 151.
inline constexpr int kLargestSymbolSide = 151;

// ECI designators a SYMBOL_INFO lists.
inline constexpr int kMaxEciMarks = 8;

} // namespace contract

extern "C" {
using VersionFn = int (*)();
using InfoFn = void (*)(char* description);
using ErrorsInfoFn = void (*)(int code, int language, char* message);
using RecognizeFn = int (*)(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text);
using DecodeFn = int (*)(lisomat::IMG picture, char* text);
using EncodeFn = int (*)(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex,
                         int modeIndex, int sizeIndex);
using TestEncodeFn = void (*)(int* counts);
using QueryCodeFn = void (*)(int index, char* name);
using QueryModeFn = void (*)(int index, char* name);
using QuerySizeFn = void (*)(int index, int* size);
// Writes the entry's name ("Auto", "16x16", "Aztec compact 2 layers 19x19"), empty past the
// list, into a buffer of kMessageSize.
using QuerySizeNameFn = void (*)(int index, char* name);
// 1 when entry index of list (kListModes or kListSizes) applies to the symbology of entry
// codeIndex of QueryCode's list, else 0. Entry 0 of both lists (automatic) fits every one.
using QueryFitsFn = int (*)(int codeIndex, int list, int index);
// Writes entry index of list (kListCodes, kListModes, kListSizes; kListDescription with index
// 0 for the module's description) in language (kLanguageRussian: Windows-1251,
// kLanguageEnglish) into a buffer of kMessageSize; empty past the list.
using QueryTextFn = void (*)(int list, int index, int language, char* text);
// The depth (kDepthNothingFound, kDepthSymbolFound, kDepthDataRead) of one of the module's
// result codes; kDepthNothingFound for a code it does not know. A module without this export
// counts every failure as nothing found.
using FailureDepthFn = int (*)(int code);

// What RecognizeEx reports beside the text and the corners. The record grows at its end: the
// caller sets Size to sizeof(SYMBOL_INFO) as it knows it, and a module writes no byte at or
// past Size and leaves Size itself alone. Untouched when recognition fails.
struct SYMBOL_INFO {
    int32_t Size;
    int32_t TextLength;   // bytes of the text before its terminating NUL (it may hold NUL bytes)
    char Symbology[4];    // symbology identifier ("]d1" ... "]d6" Data Matrix, "]z0" ... "]zC"
                          // Aztec), NUL-terminated
    int32_t Gs1;          // 1: FNC1 in the first position, GS1 data
    int32_t AimIndicator; // 1: FNC1 in the second position, an AIM application indicator
    int32_t ReaderProgramming; // 1: a reader programming symbol
    int32_t Macro;             // 5 or 6: the text carries an ISO/IEC 15434 header and trailer
    int32_t SequencePosition;  // structured append: 1..16; 0 when not part of a sequence
    int32_t SequenceCount;     // structured append: 2..16
    int32_t FileId;            // structured append: first file id codeword * 256 + second
    int32_t EciCount;          // ECI designators in the data (may exceed kMaxEciMarks)
    int32_t Eci[contract::kMaxEciMarks];       // the first designators, in data order
    int32_t EciOffset[contract::kMaxEciMarks]; // byte offset in the text where each applies
};

// Recognize with the same arguments, results and ownership, plus info (may be null).
using RecognizeExFn = int (*)(lisomat::IMG picture, int left, int top, int right, int bottom,
                              int* points, char* text, SYMBOL_INFO* info);

// An 8-bit gray picture lent to a module: Height rows of Width pixels, top row first, Stride
// bytes from one row to the next. The module only reads it; the caller keeps ownership.
struct GRAY_PICTURE {
    const uint8_t* Pixels;
    int32_t Width;
    int32_t Height;
    int32_t Stride;
};

// What RecognizeAll looks for. Size as in SYMBOL_INFO: the caller's sizeof.
struct RECOGNIZE_OPTIONS {
    int32_t Size;
    int32_t Symbologies; // kSymbologyDataMatrix | kSymbologyAztec; 0 means every one
    int32_t TryHarder;   // 1: spend more time (more binarisations, finer scans); -1: one pass
    int32_t MaxSymbols;  // stop after this many symbols; 0 or less: as many as results hold
};

// One symbol found by RecognizeAll. Size as in SYMBOL_INFO: the caller's sizeof.
struct SYMBOL_RESULT {
    int32_t Size;
    int32_t Symbology;                      // kSymbologyDataMatrix or kSymbologyAztec
    int32_t TextLength;                     // decoded bytes in Text (may hold NUL bytes)
    char Text[contract::kResultTextSize];   // decoded bytes, NUL after the last
    int32_t Points[contract::kCornerCount]; // corners in picture pixels, origin top left,
                                            // clockwise from the symbol's top left as read
    SYMBOL_INFO Info;                       // facts; Info.Size set by the caller as usual
};

// Reads every symbol inside the rectangle [left, right) x [top, bottom) of the gray picture,
// in reading order (top to bottom, then left to right), into results[0 .. capacity); every
// record has the caller's Size, so results[0].Size is the array's stride. Returns the number
// of symbols found (at least 1). When none is read it returns a failure code negated (-2 or
// below, so that it never reads as a count; ErrorsInfo takes the positive code), or
// kInternalError. Re-entrant: several threads may call it at once.
using RecognizeAllFn = int (*)(const GRAY_PICTURE* picture, int left, int top, int right,
                               int bottom, const RECOGNIZE_OPTIONS* options, SYMBOL_RESULT* results,
                               int capacity);

// What EncodeMatrix writes. Fields a symbology has no use for are ignored. Size as above.
struct ENCODE_OPTIONS {
    int32_t Size;
    int32_t Symbology; // kSymbologyDataMatrix or kSymbologyAztec
    int32_t Mode;      // Data Matrix: QueryMode's index; -1 for the fewest codewords
                       // (QueryMode 0 of a module that lists "Smallest")
    int32_t SizeIndex; // QuerySize's index (a module may list Aztec sizes too); -1 or 0 for
                       // the smallest that holds the data
    int32_t Eci;       // ECI designator 0..999999 written ahead of the data; -1 for none.
                       // The program sends 26 with UTF-8 bytes for a text beyond ISO 8859-1
    int32_t Gs1;       // 1: the bytes are a GS1 element string, written with FNC1 first
                       // and every GS (29) as FNC1
    int32_t EcPercent; // Aztec: error-correction share in percent; 0 for the default (23)
    int32_t Layers;    // Aztec: fixed layer count; 0 for the smallest
    int32_t Form;      // Aztec: 0 either, 1 compact only, 2 full-range only
    int32_t Rune;      // Aztec: 0..255 writes that rune (the bytes are ignored); -1 none
};

// A module matrix in the caller's buffer: Rows x Columns bytes, row after row, 1 = dark.
struct SYMBOL_MATRIX {
    int32_t Rows;
    int32_t Columns;
    uint8_t* Modules;                     // caller's buffer of Capacity bytes
    int32_t Capacity;                     // kLargestSymbolSide squared always suffices
    char Message[contract::kMessageSize]; // on failure: the cause in English (UTF-8), naming
                                          // the offending part of the input where there is one
};

// Writes the symbol for length bytes of data (any values). Returns kSuccess with the matrix
// filled, or a failure code for ErrorsInfo (the matrix's Message says more).
using EncodeMatrixFn = int (*)(const uint8_t* data, int length, const ENCODE_OPTIONS* options,
                               SYMBOL_MATRIX* matrix);
}
