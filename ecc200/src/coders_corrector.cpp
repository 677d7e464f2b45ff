// SPDX-License-Identifier: Apache-2.0
// ECC200 block correction through the codec library, one codec per block.
#include "ecc200.h"

extern "C" { // the codec library's header has no C++ linkage block
#include <fec.h>
}

#include <algorithm>
#include <memory>
#include <vector>

namespace ecc200 {
namespace {

constexpr int kSymbolBits = 8;
constexpr int kFieldPolynomial = 0x12D; // x^8 + x^5 + x^3 + x^2 + 1
constexpr int kFirstRoot = 1;
constexpr int kRootStep = 1;
constexpr int kCodeLength = 255; // 2^8 - 1 symbols before shortening

struct CodecRelease {
    void operator()(void* codec) const { free_rs_char(codec); }
};
using Codec = std::unique_ptr<void, CodecRelease>;

// Check words a cautious correction leaves unused when erasures are given.
constexpr int kErasureReserve = 3;

int Correct(std::span<uint8_t> block, int nroots, std::span<const int> erasures,
            int erasureReserve) {
    const int length = static_cast<int>(block.size());
    if (length > kCodeLength || nroots <= 0 || nroots >= length)
        return -1;
    if (static_cast<int>(erasures.size()) > nroots)
        return -1; // more unknowns than check words can resolve
    const int pad = kCodeLength - length;
    Codec codec(init_rs_char(kSymbolBits, kFieldPolynomial, kFirstRoot, kRootStep, nroots, pad));
    if (!codec)
        return -1;

    // The codec takes erasures as positions within the block and writes the locations it
    // corrected back into the same array, at most nroots of them.
    std::vector<int> positions(static_cast<size_t>(nroots) + 1, 0);
    int erasureCount = 0;
    for (int e : erasures) {
        if (e < 0 || e >= length)
            return -1;
        positions[static_cast<size_t>(erasureCount++)] = e;
    }

    const std::vector<uint8_t> received(block.begin(), block.end());
    const int corrected = decode_rs_char(codec.get(), block.data(), positions.data(), erasureCount);
    // Any negative answer is a refusal. A decoder may only claim what the code can fix
    // (2 x errors + erasures <= nroots, less any reserve), and every location must lie inside
    // the block: one among the shortening's zero symbols means the word was no correctable
    // codeword.
    const int reserve = erasureCount > 0 ? erasureReserve : 0;
    bool accepted = corrected >= 0 && 2 * corrected - erasureCount <= nroots - reserve;
    for (int i = 0; accepted && i < corrected; ++i) {
        const int location = positions[static_cast<size_t>(i)];
        accepted = location >= 0 && location < length;
    }
    if (!accepted) {
        std::copy(received.begin(), received.end(), block.begin());
        return -1;
    }
    return corrected;
}

} // namespace

int CorrectBlockWithCoders(std::span<uint8_t> block, int nroots, std::span<const int> erasures) {
    return Correct(block, nroots, erasures, 0);
}

int CorrectBlockWithCodersCautiously(std::span<uint8_t> block, int nroots,
                                     std::span<const int> erasures) {
    return Correct(block, nroots, erasures, kErasureReserve);
}

} // namespace ecc200
