// SPDX-License-Identifier: Apache-2.0
// The module-support functions: picture check and copying a reading out.
#include "module_support.h"

#include <algorithm>
#include <cstring>

namespace contract {

// Checks that a picture can be walked and copies a finished reading into memory the caller owns:
// text, corner points and symbol facts. Nothing is kept between calls, and a null destination
// makes each copying function return without writing. Text has to be copied before the symbol
// facts, because FillSymbolInfo limits its offsets by the length that CopyText returned.
bool UsableGrayPicture(const lisomat::IMG& picture) {
    return picture.Valid == 1 && picture.Gray == 1 && picture.Data != nullptr &&
           picture.Width > 0 && picture.Height > 0 && picture.LineBytes >= picture.Width;
}

int CopyText(std::string_view bytes, char* text, int size) {
    if (text == nullptr || size <= 0)
        return 0;
    // The check above leaves size at least 1, so size - 1 cannot turn negative and become a huge
    // size_t.
    const size_t length = std::min(bytes.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, bytes.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

int CopyText(std::span<const uint8_t> bytes, char* text, int size) {
    return CopyText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    text, size);
}

void CopyCorners(std::span<const lisomat::C_POINT, 4> corners, int* points) {
    if (points == nullptr)
        return;
    for (size_t i = 0; i < corners.size(); ++i) {
        points[2 * i] = corners[i].x;
        points[2 * i + 1] = corners[i].y;
    }
}

void FillSymbolInfo(const symbol_facts::SymbolFacts& facts, int textLength, SYMBOL_INFO* info) {
    if (info == nullptr || info->Size <= 0)
        return;
    // The record is built whole and zeroed, so the last copy may stop at any byte and unfilled
    // list entries read 0.
    SYMBOL_INFO full{};
    full.Size = info->Size;
    full.TextLength = textLength;
    const size_t identifier = std::min(facts.Identifier.size(), sizeof full.Symbology - 1);
    std::memcpy(full.Symbology, facts.Identifier.data(), identifier);
    full.Gs1 = facts.Fnc1 == symbol_facts::Fnc1Position::First ? 1 : 0;
    full.AimIndicator = facts.Fnc1 == symbol_facts::Fnc1Position::Second ? 1 : 0;
    full.ReaderProgramming = facts.ReaderProgramming ? 1 : 0;
    full.Macro = facts.Macro;
    full.SequencePosition = facts.SequencePosition;
    full.SequenceCount = facts.SequenceCount;
    full.FileId = facts.FileId;
    // This is the full count, which can exceed the entries listed below.
    full.EciCount = static_cast<int32_t>(facts.Ecis.size());
    const size_t listed = std::min(facts.Ecis.size(), static_cast<size_t>(kMaxEciMarks));
    for (size_t i = 0; i < listed; ++i) {
        full.Eci[i] = facts.Ecis[i].Number;
        // The inner max keeps clamp's upper bound from falling below 0, which would be undefined
        // behaviour.
        full.EciOffset[i] = std::clamp(facts.Ecis[i].Offset, 0, std::max(textLength, 0));
    }
    std::memcpy(info, &full, std::min(static_cast<size_t>(info->Size), sizeof full));
}

} // namespace contract
