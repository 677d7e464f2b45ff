// SPDX-License-Identifier: Apache-2.0
// A module that misbehaves on purpose: Recognize dereferences a null pointer, or throws for a
// picture one pixel wide; Decode fails normally, but its ErrorsInfo then faults. The program
// must survive all of it.
#include <stdexcept>

#include "module_contract.h"
#include "module_messages.h"

namespace {

volatile int* volatile nowhere = nullptr;

} // namespace

MODULE_EXPORT int Version() {
    return 1;
}

MODULE_EXPORT void Info(char* description) {
    contract::WriteText(description, contract::kMessageSize, "Faulting module for tests.");
}

MODULE_EXPORT void ErrorsInfo(int code, int, char* message) {
    if (code == 1)
        *nowhere = 1;
    message[0] = '\0';
}

MODULE_EXPORT int Recognize(lisomat::IMG picture, int, int, int, int, int*, char*) {
    if (picture.Width == 1)
        throw std::runtime_error("escaping exception");
    return *nowhere;
}

MODULE_EXPORT int Decode(lisomat::IMG picture, char*) {
    if (picture.Valid)
        lisomat::DeleteByte(picture.Data);
    return 1;
}
