// SPDX-License-Identifier: Apache-2.0
// Pictures that leptonica writes into memory, as the bytes of a file, for tests that hand the
// library files in formats only leptonica writes.
#pragma once

#include <leptonica/allheaders.h>

#include <functional>
#include <vector>

namespace fixtures {

// The bytes a leptonica writer produced (pixWriteMemPng and the like); empty when it failed.
inline std::vector<unsigned char> Encoded(const std::function<l_ok(l_uint8**, size_t*)>& write) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (write(&data, &size) != 0 || data == nullptr)
        return {};
    std::vector<unsigned char> bytes(data, data + size);
    lept_free(data);
    return bytes;
}

} // namespace fixtures
