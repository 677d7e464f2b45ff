// SPDX-License-Identifier: Apache-2.0
// A stand-in module whose reading carries an ECI switch: two bytes 0xB6, the second under
// ECI 7 (ISO/IEC 8859-5), reported through RecognizeEx. Read as one character set they would
// be "¶¶"; under their designators they are "¶Ж".
#include <algorithm>
#include <cstring>

#include "module_contract.h"
#include "module_messages.h"

MODULE_EXPORT int Version() {
    return 1000;
}

MODULE_EXPORT void Info(char* description) {
    contract::WriteText(description, contract::kMessageSize, "Stand-in reader with an ECI.");
}

MODULE_EXPORT void ErrorsInfo(int, int, char* message) {
    contract::WriteText(message, contract::kMessageSize, "");
}

MODULE_EXPORT int RecognizeEx(lisomat::IMG picture, int, int, int, int, int* points, char* text,
                              SYMBOL_INFO* info) {
    const int corners[8] = {1, 1, 5, 1, 5, 5, 1, 5};
    std::memcpy(points, corners, sizeof corners);
    std::strcpy(text, "\xB6\xB6");
    if (info != nullptr && info->Size > 0) {
        SYMBOL_INFO full{};
        full.Size = info->Size;
        full.TextLength = 2;
        std::strcpy(full.Symbology, "]d4");
        full.EciCount = 1;
        full.Eci[0] = 7;
        full.EciOffset[0] = 1;
        std::memcpy(info, &full, std::min(static_cast<size_t>(info->Size), sizeof full));
    }
    if (picture.Valid)
        lisomat::DeleteByte(picture.Data);
    return 0;
}

MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text) {
    return RecognizeEx(picture, left, top, right, bottom, points, text, nullptr);
}
