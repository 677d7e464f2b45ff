// SPDX-License-Identifier: Apache-2.0
// The reading exports: Version, Info, ErrorsInfo, Recognize, RecognizeEx, Decode on the
// program's binarised picture, and RecognizeAll on the gray picture as loaded.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "description.h"
#include "module_contract.h"
#include "module_messages.h"
#include "module_support.h"
#include "reader.h"

namespace tessel {
namespace {

// RecognizeAll returns these negated, so they start at 2: -1 is the internal error.
enum ResultCode : int {
    kBadPicture = 2,   // no usable picture or an empty search rectangle
    kNotFound = 3,     // no symbol in the picture
    kUndecodable = 4,  // a symbol found, its errors beyond correction
    // Only RecognizeAll reports this one, as -5; the single-symbol exports have no such check.
    kBadArguments = 5, // results or options the call cannot use
};

// ErrorsInfo and FailureDepth both look codes up here, so a new ResultCode needs a row. Each row
// holds the code, the Windows-1251 Russian text and the English text; only kUndecodable names a
// depth, the others leave that member at its default.
constexpr contract::MessageRow kMessages[] = {
    {kBadPicture, "\xce\xf8\xe8\xe1\xea\xe0 \xe2 \xe8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xe8",
     "Error in the image"},
    {kNotFound, "\xca\xee\xe4 \xed\xe5 \xed\xe0\xe9\xe4\xe5\xed", "No symbol found"},
    {kUndecodable,
     "\xca\xee\xe4 \xed\xe0\xe9\xe4\xe5\xed, \xed\xee \xed\xe5 "
     "\xe4\xe5\xea\xee\xe4\xe8\xf0\xee\xe2\xe0\xed",
     "A symbol was found but could not be decoded", contract::kDepthDataRead},
    {kBadArguments,
     "\xcd\xe5\xe2\xe5\xf0\xed\xfb\xe5 \xe0\xf0\xe3\xf3\xec\xe5\xed\xf2\xfb "
     "\xe2\xfb\xe7\xee\xe2\xe0",
     "Invalid call arguments"},
};

constexpr int kVersionNumber = 1000;

// Meant for an outcome without symbols: the count of undecoded ones separates "seen but
// unreadable" from "nothing there".
int FailureCode(const READ_OUTCOME& outcome) {
    return outcome.Undecoded > 0 ? kUndecodable : kNotFound;
}

// The program's picture holds the bottom row first; the view reads it top row first.
GRAY_VIEW UprightView(const lisomat::IMG& p) {
    // Rows may be padded, so LineBytes can exceed Width but not fall below it. A refused picture
    // gives an empty view, which the caller turns into kBadPicture.
    if (p.Valid != 1 || p.Gray != 1 || p.Data == nullptr || p.Width <= 0 || p.Height <= 0 ||
        p.LineBytes < p.Width)
        return {};
    // The view starts at the last buffer row and steps backwards by a negative stride: at height
    // 100, view row 0 is buffer row 99. The cast comes before the multiplication so that the
    // offset is not computed in int.
    return {p.Data + static_cast<std::ptrdiff_t>(p.Height - 1) * p.LineBytes, p.Width, p.Height,
            -p.LineBytes};
}

int Coordinate(double value, int size) {
    // Rounds to the nearest pixel and keeps it inside the picture: at size 200, 199.6 rounds to
    // 200 and becomes 199. The inner max keeps the upper bound from dropping below 0, which
    // std::clamp does not allow.
    return std::clamp(static_cast<int>(std::lround(value)), 0, std::max(0, size - 1));
}

// Recognize on the program's picture: the first symbol in reading order.
int RecognizeProgramPicture(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text, SYMBOL_INFO* info, int textSize) {
    return contract::ReadHandedOverPicture(picture, [&]() -> int {
        const GRAY_VIEW view = UprightView(picture);
        if (view.Empty())
            return kBadPicture;
        // The rectangle is in buffer rows (bottom row first), right and bottom included.
        const GRAY_VIEW window =
            view.Window(left, picture.Height - 1 - bottom, right + 1, picture.Height - top);
        if (window.Empty())
            return kBadPicture;
        const int originX = std::clamp(left, 0, picture.Width);
        // Corners are relative to the window, so its top left corner in the upright view is added
        // back below. At height 100 a bottom of 29 gives originY 70. The clamps make a rectangle
        // that begins outside the picture count from its edge.
        const int originY = std::clamp(picture.Height - 1 - bottom, 0, picture.Height);
        READ_OPTIONS options;
        options.MaxSymbols = 1;
        const READ_OUTCOME outcome = ReadSymbols(window, options);
        if (outcome.Symbols.empty())
            return FailureCode(outcome);
        const FOUND_SYMBOL& symbol = outcome.Symbols.front();
        if (points != nullptr) {
            for (int i = 0; i < 4; ++i) {
                // Y is turned back to bottom row first: at height 100 with originY 70, a corner at
                // Y 5 becomes 100 - 75 = 25. A corner on the upper edge gives 100, which
                // Coordinate brings down to 99.
                points[2 * i] = Coordinate(originX + symbol.Corners[i].X, picture.Width);
                points[2 * i + 1] =
                    Coordinate(picture.Height - (originY + symbol.Corners[i].Y), picture.Height);
            }
        }
        const int length = contract::CopyText(symbol.Text, text, textSize);
        // info is null when the call comes from Recognize or Decode, so FillSymbolInfo has to
        // accept null.
        contract::FillSymbolInfo(symbol.Facts, length, info);
        return contract::kSuccess;
    });
}

// The options record as far as the caller's Size reaches; defaults beyond.
RECOGNIZE_OPTIONS OptionsOf(const RECOGNIZE_OPTIONS* given) {
    // Zero in a field selects the default in RecognizeAllSymbols, so fields that a shorter caller
    // record lacks behave as if unset.
    RECOGNIZE_OPTIONS options{sizeof(RECOGNIZE_OPTIONS), 0, 0, 0};
    if (given != nullptr && given->Size > 0) {
        // Bytes past this module's own record are ignored, so a longer caller record cannot
        // overrun the local one.
        const size_t bytes = std::min(static_cast<size_t>(given->Size), sizeof options);
        std::memcpy(&options, given, bytes);
    }
    return options;
}

void WriteResult(const FOUND_SYMBOL& symbol, int originX, int originY, const GRAY_PICTURE& p,
                 SYMBOL_RESULT* slot, size_t stride) {
    SYMBOL_RESULT full{};
    // The head copied below includes Size; without this line it would overwrite the caller's value
    // with zero.
    full.Size = slot->Size;
    full.Symbology =
        symbol.Symbology == kAztec ? contract::kSymbologyAztec : contract::kSymbologyDataMatrix;
    // Longer text is cut to leave one byte of the zeroed record as the terminator, and TextLength
    // gives the cut length.
    const size_t length =
        std::min(symbol.Text.size(), static_cast<size_t>(contract::kResultTextSize - 1));
    full.TextLength = static_cast<int32_t>(length);
    std::memcpy(full.Text, symbol.Text.data(), length);
    for (int i = 0; i < 4; ++i) {
        full.Points[2 * i] = Coordinate(originX + symbol.Corners[i].X, p.Width);
        full.Points[2 * i + 1] = Coordinate(originY + symbol.Corners[i].Y, p.Height);
    }
    constexpr size_t kHead = offsetof(SYMBOL_RESULT, Info);
    // The copy stops before Info, so the Info.Size set by the caller is still there to be read
    // next.
    std::memcpy(slot, &full, std::min(kHead, stride));
    // The facts as far as both the caller's Info.Size and the record's own size reach.
    if (stride < kHead + sizeof(int32_t))
        return;
    int32_t infoSize = 0;
    std::memcpy(&infoSize, &slot->Info.Size, sizeof infoSize);
    // With 40 bytes left in the slot and an Info.Size of 24, room is at most 24. A zero or
    // negative Info.Size gives 0, and the facts are left unwritten.
    const size_t room =
        std::min({stride - kHead, sizeof(SYMBOL_INFO), static_cast<size_t>(std::max(infoSize, 0))});
    if (room <= sizeof(int32_t))
        return;
    SYMBOL_INFO info{};
    info.Size = static_cast<int32_t>(room);
    contract::FillSymbolInfo(symbol.Facts, static_cast<int>(length), &info);
    // Skips the leading Size, so the caller's Info.Size stays as it was given.
    std::memcpy(reinterpret_cast<unsigned char*>(&slot->Info) + sizeof(int32_t),
                reinterpret_cast<const unsigned char*>(&info) + sizeof(int32_t),
                room - sizeof(int32_t));
}

// Returns the number of records written, or a negated code. Unlike Recognize, the rectangle and
// the points count rows from the top, and right and bottom are excluded.
int RecognizeAllSymbols(const GRAY_PICTURE* picture, int left, int top, int right, int bottom,
                        const RECOGNIZE_OPTIONS* given, SYMBOL_RESULT* results, int capacity) {
    // The caller must set Size in the first record before the call; it has to cover everything
    // before Info, because WriteResult fills that whole head.
    if (results == nullptr || capacity <= 0 ||
        results->Size < static_cast<int32_t>(offsetof(SYMBOL_RESULT, Info)))
        return -kBadArguments;
    if (picture == nullptr || picture->Pixels == nullptr || picture->Width <= 0 ||
        picture->Height <= 0 || picture->Stride < picture->Width)
        return -kBadPicture;
    const GRAY_VIEW view{picture->Pixels, picture->Width, picture->Height, picture->Stride};
    const GRAY_VIEW window = view.Window(left, top, right, bottom);
    if (window.Empty())
        return -kBadPicture;
    const RECOGNIZE_OPTIONS options = OptionsOf(given);
    READ_OPTIONS reading;
    if (options.Symbologies != 0)
        reading.Symbologies = options.Symbologies;
    // Above zero: try harder; below: one pass; zero, the default: full effort within a budget.
    reading.Effort = options.TryHarder > 0   ? EFFORT::Harder
                     : options.TryHarder < 0 ? EFFORT::Fast
                                             : EFFORT::Full;
    // The limit never exceeds capacity, which keeps the writing loop inside the array: with
    // capacity 10, a MaxSymbols of 25 gives 10, 3 gives 3 and 0 gives 10.
    reading.MaxSymbols = options.MaxSymbols > 0 ? std::min(options.MaxSymbols, capacity) : capacity;
    const READ_OUTCOME outcome = ReadSymbols(window, reading);
    if (outcome.Symbols.empty())
        return -FailureCode(outcome);
    // Every record has the caller's size, so the first one's Size is the array's stride.
    const size_t stride = static_cast<size_t>(results->Size);
    // Records are stepped in bytes, because the caller's record may be shorter or longer than
    // SYMBOL_RESULT: at a stride of 600 the third one starts at byte 1200.
    auto* base = reinterpret_cast<unsigned char*>(results);
    const int originX = std::clamp(left, 0, picture->Width);
    const int originY = std::clamp(top, 0, picture->Height);
    const int count = static_cast<int>(outcome.Symbols.size());
    for (int i = 0; i < count; ++i)
        WriteResult(outcome.Symbols[static_cast<size_t>(i)], originX, originY, *picture,
                    reinterpret_cast<SYMBOL_RESULT*>(base + i * stride), stride);
    return count;
}

} // namespace
} // namespace tessel

MODULE_EXPORT int Version() {
    return tessel::kVersionNumber;
}

MODULE_EXPORT void Info(char* description) {
    contract::WriteText(description, contract::kMessageSize, tessel::kDescriptionEnglish);
}

MODULE_EXPORT void ErrorsInfo(int code, int language, char* message) {
    contract::WriteMessage(tessel::kMessages, code, language, message);
}

MODULE_EXPORT int FailureDepth(int code) {
    return contract::FailureDepthOf(tessel::kMessages, code);
}

// points may be null; otherwise it needs room for eight ints, x and y of four corners.
MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text) {
    return tessel::RecognizeProgramPicture(picture, left, top, right, bottom, points, text, nullptr,
                                           contract::kRecognizeTextSize);
}

MODULE_EXPORT int RecognizeEx(lisomat::IMG picture, int left, int top, int right, int bottom,
                              int* points, char* text, SYMBOL_INFO* info) {
    return tessel::RecognizeProgramPicture(picture, left, top, right, bottom, points, text, info,
                                           contract::kRecognizeTextSize);
}

MODULE_EXPORT int Decode(lisomat::IMG picture, char* text) {
    // The rectangle includes its right and bottom edges, hence the - 1. An unusable picture is
    // refused before these values are used.
    return tessel::RecognizeProgramPicture(picture, 0, 0, picture.Width - 1, picture.Height - 1,
                                           nullptr, text, nullptr, contract::kDecodeTextSize);
}

MODULE_EXPORT int RecognizeAll(const GRAY_PICTURE* picture, int left, int top, int right,
                               int bottom, const RECOGNIZE_OPTIONS* options, SYMBOL_RESULT* results,
                               int capacity) {
    // No exception may leave the export; the internal error stays distinct from the negated codes,
    // which start at -2.
    try {
        return tessel::RecognizeAllSymbols(picture, left, top, right, bottom, options, results,
                                           capacity);
    } catch (...) {
        return contract::kInternalError;
    }
}
