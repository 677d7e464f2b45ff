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
inline constexpr int kInternalError = -1;  // exception caught inside the module
inline constexpr int kEscapedError = -10;  // set by the program, never by a module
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

// What RecognizeEx reports beside the text and the corners. The record grows at its end: the
// caller sets Size to sizeof(SYMBOL_INFO) as it knows it, and a module writes no byte at or
// past Size and leaves Size itself alone. Untouched when recognition fails.
struct SYMBOL_INFO {
    int32_t Size;
    int32_t TextLength;   // bytes of the text before its terminating NUL (it may hold NUL bytes)
    char Symbology[4];    // symbology identifier, "]d1" ... "]d6", NUL-terminated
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
}
