// SPDX-License-Identifier: Apache-2.0
// quendil: version, description and the messages and depths of its result codes.
#include "module_contract.h"
#include "module_messages.h"

namespace {

// Russian texts are Windows-1251 bytes (written as escapes so the source stays ASCII).
constexpr contract::MessageRow kMessages[] = {
    {1, "\xce\xf8\xe8\xe1\xea\xe0 \xe2 \xe8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xe8",
     "Error in the image"},
    {2,
     "\xce\xf8\xe8\xe1\xea\xe0 \xef\xf0\xe8 \xed\xe0\xf5\xee\xe6\xe4\xe5\xed\xe8\xe8 "
     "\xea\xee\xe4\xe0 \xed\xe0 \xe8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xe8",
     "Error at a finding of a code on the image"},
    {3, "\xce\xf8\xe8\xe1\xea\xe0 \xe4\xe5\xea\xee\xe4\xe8\xf0\xee\xe2\xe0\xed\xe8\xff",
     "Error of decoding", contract::kDepthDataRead},
    // Any other refusal of the decoder, a symbol size the sampled grid does not fit among them.
    {4, "\xce\xf8\xe8\xe1\xea\xe0 \xe4\xe5\xea\xee\xe4\xe8\xf0\xee\xe2\xe0\xed\xe8\xff 1",
     "Error of decoding 1", contract::kDepthSymbolFound},
};

} // namespace

MODULE_EXPORT int Version() {
    return 1010;
}

MODULE_EXPORT void Info(char* description) {
    contract::WriteText(description, contract::kMessageSize,
                        "Library for reading and writing Data Matrix codes.");
}

MODULE_EXPORT void ErrorsInfo(int code, int language, char* message) {
    contract::WriteMessage(kMessages, code, language, message);
}

MODULE_EXPORT int FailureDepth(int code) {
    return contract::FailureDepthOf(kMessages, code);
}
