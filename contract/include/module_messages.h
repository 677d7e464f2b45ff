// SPDX-License-Identifier: Apache-2.0
// Helpers every module uses to answer Info and ErrorsInfo into the caller's buffers.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include "module_contract.h"

namespace contract {

struct MessageRow {
    int code;
    const char* russian; // Windows-1251
    const char* english;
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

} // namespace contract
