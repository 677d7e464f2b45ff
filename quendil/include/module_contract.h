// The contract between the program and its symbology modules (dll/*.so).
//
// Every module is a shared library exporting plain C functions bound by name right before
// use. Pictures cross as lisomat::IMG records by value; texts as NUL-terminated 8-bit strings
// in buffers the caller supplies (sizes below). Russian messages are Windows-1251 bytes.
#pragma once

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
}
