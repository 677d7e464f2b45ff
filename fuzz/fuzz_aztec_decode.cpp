// SPDX-License-Identifier: Apache-2.0
// The Aztec library's decoding on arbitrary input: mode messages (compact, full-range, runes),
// corrected codeword streams in both readings, and whole module matrices.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "aztec.h"

namespace {

std::vector<uint8_t> BitsOf(std::span<const uint8_t> data) {
    std::vector<uint8_t> bits;
    for (uint8_t byte : data)
        for (int b = 7; b >= 0; --b)
            bits.push_back(static_cast<uint8_t>(byte >> b & 1));
    return bits;
}

void ModeMessages(std::span<const uint8_t> data) {
    const auto bits = BitsOf(data);
    for (bool compact : {false, true})
        if (const auto m = aztec::DecodeModeMessage(bits, compact, compact)) {
            // What decodes lies within the correction limit of the message it names.
            if (m->corrected > (compact ? 2 : 3))
                std::abort();
        }
}

void CodewordStream(uint8_t selector, std::span<const uint8_t> data) {
    const int widths[] = {6, 8, 10, 12};
    const int w = widths[selector % 4];
    std::vector<unsigned> codewords;
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        codewords.push_back((data[i] | unsigned(data[i + 1]) << 8) & ((1u << w) - 1));
    const int d = static_cast<int>(codewords.size()) - (selector >> 2) % 4;
    aztec::DecodedData lenient, strict;
    aztec::DecodeCodewords(codewords, d, w, aztec::Reading::Lenient, lenient);
    const aztec::Error e = aztec::DecodeCodewords(codewords, d, w, aztec::Reading::Strict, strict);
    // A strict reading is the lenient one or nothing at all.
    if (e == aztec::Error::None ? strict.bytes != lenient.bytes : !strict.bytes.empty())
        std::abort();
}

void Matrix(uint8_t selector, std::span<const uint8_t> data) {
    aztec::ModuleMatrix m;
    m.size = 11 + 2 * (selector % 71);
    const auto bits = BitsOf(data);
    m.modules.assign(static_cast<size_t>(m.size) * m.size, 0);
    for (size_t i = 0; i < m.modules.size() && i < bits.size(); ++i)
        m.modules[i] = bits[i];
    const aztec::SymbolReading r = aztec::ReadMatrix(m);
    if (r.error != aztec::Error::None && !r.data.bytes.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::span<const uint8_t> rest(data + 2, size - 2);
    switch (data[0] % 3) {
    case 0:
        ModeMessages(rest);
        break;
    case 1:
        CodewordStream(data[1], rest);
        break;
    default:
        Matrix(data[1], rest);
        break;
    }
    return 0;
}
