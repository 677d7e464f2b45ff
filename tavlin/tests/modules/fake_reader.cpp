// SPDX-License-Identifier: Apache-2.0
// A stand-in module for the program's tests. Recognize reports what it was given (so tests
// can see the prepared picture and the search rectangle) and a fixed square of corners;
// Decode fails with code 2; the encoding exports draw a checkerboard.
#include <cstdio>
#include <cstring>

#include "module_contract.h"
#include "module_messages.h"

namespace {

constexpr contract::MessageRow kMessages[] = {
    {2, "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xee", "Not found"}, // "Не найдено"
};

// Counts the black pixels (level 0) of a gray picture.
int BlackPixels(const lisomat::IMG& picture) {
    int black = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            black += picture.Data[y * picture.LineBytes + x] == 0;
    return black;
}

} // namespace

MODULE_EXPORT int Version() {
    return 2000;
}

MODULE_EXPORT void Info(char* description) {
    contract::WriteText(description, contract::kMessageSize, "Stand-in reader for tests.");
}

MODULE_EXPORT void ErrorsInfo(int code, int language, char* message) {
    contract::WriteMessage(kMessages, code, language, message);
}

MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text) {
    const int corners[8] = {10, 10, 50, 10, 50, 50, 10, 50};
    std::memcpy(points, corners, sizeof corners);
    std::snprintf(text, contract::kRecognizeTextSize, "%dx%d gray=%d roi=%d,%d,%d,%d black=%d",
                  picture.Width, picture.Height, picture.Gray, left, top, right, bottom,
                  picture.Gray ? BlackPixels(picture) : -1);
    if (picture.Valid)
        lisomat::DeleteByte(picture.Data);
    return 0;
}

MODULE_EXPORT int Decode(lisomat::IMG picture, char*) {
    if (picture.Valid)
        lisomat::DeleteByte(picture.Data);
    return 2;
}

MODULE_EXPORT void TestEncode(int* counts) {
    counts[0] = 1;
    counts[1] = 2;
    counts[2] = 3;
}

MODULE_EXPORT void QueryCode(int index, char* name) {
    contract::WriteText(name, contract::kMessageSize, index == 0 ? "Checkers" : "");
}

MODULE_EXPORT void QueryMode(int index, char* name) {
    contract::WriteText(name, contract::kMessageSize, index == 0 ? "Plain" : "Bold");
}

MODULE_EXPORT void QuerySize(int index, int* size) {
    size[0] = index == 0 ? -1 : 2 * index;
    size[1] = index == 0 ? 0 : 3 * index;
}

// A checkerboard of (text length) x (text length) modules; an empty text cannot be drawn.
MODULE_EXPORT int Encode(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex, int,
                         int) {
    if (codeIndex != 0)
        return 1;
    if (moduleSize <= 0)
        return -1;
    const int modules = static_cast<int>(std::strlen(text));
    if (modules == 0)
        return contract::kEncodeErrorBase + 1;
    symbol->Width = symbol->Height = modules * moduleSize;
    symbol->LineBytes = (symbol->Width + 3) / 4 * 4;
    for (int y = 0; y < symbol->Height; ++y)
        for (int x = 0; x < symbol->Width; ++x)
            symbol->Data[y * symbol->LineBytes + x] =
                ((x / moduleSize + y / moduleSize) % 2 == 0) ? 0 : 255;
    return 0;
}
