// SPDX-License-Identifier: Apache-2.0
// A stand-in module for batch tests that misbehaves on chosen pictures only, picked by the
// picture's width so that the same picture misbehaves whichever worker reads it: 13 pixels
// wide aborts the process, 17 wide never returns, 19 wide is not read (code 2), 23 wide
// ends the process with exit(0), 29 wide is read after 50 ms; any other picture is read at
// once as "W<width>x<height>" with its corners at the picture's corners.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "module_contract.h"
#include "module_messages.h"

namespace {

constexpr int kAbortWidth = 13;
constexpr int kHangWidth = 17;
constexpr int kNotReadWidth = 19;
constexpr int kExitWidth = 23;
constexpr int kSlowWidth = 29;
constexpr useconds_t kSlowMicroseconds = 50'000;

constexpr contract::MessageRow kMessages[] = {
    {2, "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xee", "Not found"}, // "Не найдено"
};

} // namespace

MODULE_EXPORT int Version() {
    return 1;
}

MODULE_EXPORT void Info(char* description) {
    contract::WriteText(description, contract::kMessageSize, "Unruly reader for batch tests.");
}

MODULE_EXPORT void ErrorsInfo(int code, int language, char* message) {
    contract::WriteMessage(kMessages, code, language, message);
}

MODULE_EXPORT int Recognize(lisomat::IMG picture, int, int, int right, int bottom, int* points,
                            char* text) {
    const int width = picture.Width, height = picture.Height;
    if (picture.Valid)
        lisomat::DeleteByte(picture.Data);
    if (width == kAbortWidth)
        std::abort();
    if (width == kExitWidth)
        std::exit(0);
    while (width == kHangWidth)
        pause();
    if (width == kNotReadWidth)
        return 2;
    if (width == kSlowWidth)
        usleep(kSlowMicroseconds);
    const int corners[contract::kCornerCount] = {0, 0, right, 0, right, bottom, 0, bottom};
    for (int k = 0; k < contract::kCornerCount; ++k)
        points[k] = corners[k];
    std::snprintf(text, contract::kRecognizeTextSize, "W%dx%d", width, height);
    return 0;
}
