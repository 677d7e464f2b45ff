// SPDX-License-Identifier: Apache-2.0
// orlath: version, description and the messages of its result codes.
#include "module_contract.h"
#include "module_messages.h"

namespace {

// Russian texts are Windows-1251 bytes (written as escapes so the source stays ASCII).
constexpr contract::MessageRow kMessages[] = {
    {1, "\xca\xee\xe4 \xed\xe5 \xee\xe1\xed\xe0\xf0\xf3\xe6\xe5\xed", "The code is not found"},
    {2,
     "\xcd\xe5\xef\xf0\xe0\xe2\xe8\xeb\xfc\xed\xe0\xff \xee\xf0\xe8\xe5\xed\xf2\xe0\xf6\xe8\xff 4 "
     "\xf2\xee\xf7\xe5\xea",
     "4 points is not right", contract::kDepthSymbolFound},
    {3, "\xce\xf8\xe8\xe1\xea\xe0 \xf0\xe0\xe7\xec\xe5\xf0\xe0 \xea\xee\xe4\xe0",
     "Error in the code size", contract::kDepthSymbolFound},
    {4,
     "\xce\xf8\xe8\xe1\xea\xe0 \xef\xf0\xe8 \xf3\xf2\xee\xf7\xed\xe5\xed\xe8\xe8 4-\xee\xe9 "
     "\xf2\xee\xf7\xea\xe8",
     "Error refining the 4th point", contract::kDepthSymbolFound},
    {5, "\xce\xf8\xe8\xe1\xea\xe0 \xe4\xe5\xea\xee\xe4\xe8\xf0\xee\xe2\xe0\xed\xe8\xff",
     "Error of decoding", contract::kDepthDataRead},
    {6, "\xce\xf8\xe8\xe1\xea\xe0 \xe4\xe5\xea\xee\xe4\xe8\xf0\xee\xe2\xe0\xed\xe8\xff 1",
     "Error of decoding 1", contract::kDepthDataRead},
    {7,
     "\xd1\xeb\xe8\xf8\xea\xee\xec \xec\xe0\xeb\xe5\xed\xfc\xea\xe0\xff "
     "\xee\xe1\xeb\xe0\xf1\xf2\xfc",
     "The area is too small"},
    {8, "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xfb 4 \xf2\xee\xf7\xea\xe8", "4 points are not found"},
    {9, "\xca\xee\xed\xf2\xf3\xf0 \xf1\xeb\xe8\xf8\xea\xee\xec \xe2\xfb\xf2\xff\xed\xf3\xf2",
     "The contour is too elongated"},
    {10, "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xf3\xe3\xee\xeb", "The corner is not found"},
    {11,
     "\xcf\xf0\xee\xe1\xeb\xe5\xec\xfb \xf1 \xef\xee\xf1\xf2\xf0\xee\xe5\xed\xe8\xe5\xec "
     "\xf1\xe5\xf2\xea\xe8",
     "Problems building the grid", contract::kDepthSymbolFound},
};

} // namespace

MODULE_EXPORT int Version() {
    return 2000;
}

// The pointer carries no length, so the limit handed to WriteText is the shared kMessageSize; the
// caller's buffer must have room for that many characters, whatever the length of this text.
MODULE_EXPORT void Info(char* description) {
    contract::WriteText(description, contract::kMessageSize,
                        "Library for reading Data Matrix codes. No Decode mode. No Encode mode.");
}

// Text comes from the kMessages row whose number equals code, with language choosing between its
// Windows-1251 Russian and its English string. Rows run from 1 to 11 and none exists for 0, so a
// new result code needs its own row here. No buffer size is passed along with message.
MODULE_EXPORT void ErrorsInfo(int code, int language, char* message) {
    contract::WriteMessage(kMessages, code, language, message);
}

// Uses the same rows as ErrorsInfo, so text and depth of a code stay together. Codes 2, 3, 4 and
// 11 carry kDepthSymbolFound, 5 and 6 carry kDepthDataRead; 1 and 7 to 10 name no depth and rely
// on the default of MessageRow.
MODULE_EXPORT int FailureDepth(int code) {
    return contract::FailureDepthOf(kMessages, code);
}
