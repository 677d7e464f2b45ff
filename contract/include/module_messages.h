// SPDX-License-Identifier: Apache-2.0
// Helpers every module uses to answer Info, ErrorsInfo and FailureDepth from one table of its
// result codes.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include "module_contract.h"

namespace contract {

// One result code: its messages and how far a reading that fails with it got (FailureDepth).
struct MessageRow {
    int code;
    const char* russian; // Windows-1251
    const char* english;
    int depth = kDepthNothingFound;
};

// Copies text into a caller buffer of the given size, always NUL-terminated.
inline void WriteText(char* dst, int size, const char* text) {
    if (dst == nullptr || size <= 0)
        return;
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(dst, text, length);
    dst[length] = '\0';
}

// ErrorsInfo: -1 is the shared "unknown error"; a code of the table gives its row; any other
// code or language gives the empty string.
inline void WriteMessage(std::span<const MessageRow> table, int code, int language, char* message) {
    static constexpr MessageRow kUnknown{
        kInternalError, "\xcd\xe5\xe8\xe7\xe2\xe5\xf1\xf2\xed\xe0\xff \xee\xf8\xe8\xe1\xea\xe0",
        "Unknown error"};
    const MessageRow* row = code == kInternalError ? &kUnknown : nullptr;
    for (const MessageRow& r : table)
        if (r.code == code)
            row = &r;
    const char* text = "";
    if (row != nullptr && language == kLanguageRussian)
        text = row->russian;
    else if (row != nullptr && language == kLanguageEnglish)
        text = row->english;
    WriteText(message, kMessageSize, text);
}

// FailureDepth: the depth of a code of the table; any other code found nothing.
inline int FailureDepthOf(std::span<const MessageRow> table, int code) {
    for (const MessageRow& r : table)
        if (r.code == code)
            return r.depth;
    return kDepthNothingFound;
}

} // namespace contract
