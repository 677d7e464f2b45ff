// SPDX-License-Identifier: Apache-2.0
// Codewords of the data layers: bit stuffing (ISO/IEC 24778, 7.3.1.2) and Reed-Solomon check
// words over GF(2^w) with generator roots alpha^1, alpha^2, ... (7.3.3), through `coders`.
#include <array>
#include <memory>

#include "aztec.h"
#include "coders.h"

namespace aztec {
namespace {

struct IntCodecDeleter {
    void operator()(void* codec) const { free_rs_int(codec); }
};
using IntCodec = std::unique_ptr<void, IntCodecDeleter>;

// A shortened code of n symbols over GF(2^w) with nroots check symbols.
IntCodec MakeCodec(int w, int n, int nroots) {
    const int full = (1 << w) - 1;
    if (FieldPolynomial(w) == 0 || nroots < 0 || n > full || n < nroots)
        return nullptr;
    return IntCodec(init_rs_int(w, FieldPolynomial(w), 1, 1, nroots, full - n));
}

// Creating a codec builds the field's tables and the generator polynomial (over a thousand
// roots for the largest symbols); readers and writers meet the same sizes again and again,
// so the last codec of each word size is kept, one set per thread.
void* Codec(int w, int n, int nroots) {
    struct Cached {
        int n = -1, nroots = -1;
        IntCodec codec;
    };
    thread_local std::array<Cached, 13> cache;
    if (w < 0 || w >= static_cast<int>(cache.size()))
        return nullptr;
    Cached& c = cache[static_cast<size_t>(w)];
    if (c.n != n || c.nroots != nroots) {
        c.codec = MakeCodec(w, n, nroots);
        c.n = n;
        c.nroots = nroots;
    }
    return c.codec.get();
}

} // namespace

int FieldPolynomial(int w) {
    switch (w) {
    case 4:
        return 0x13;
    case 6:
        return 0x43;
    case 8:
        return 0x12D;
    case 10:
        return 0x409;
    case 12:
        return 0x1069;
    default:
        return 0;
    }
}

std::vector<unsigned> StuffCodewords(std::span<const uint8_t> bits, int w) {
    std::vector<unsigned> out;
    if (w < 2)
        return out;
    const unsigned ones = (1u << (w - 1)) - 1;
    size_t i = 0;
    auto next = [&] { return i < bits.size() ? (bits[i++] ? 1u : 0u) : 1u; };
    while (i < bits.size()) {
        unsigned head = 0;
        for (int b = 0; b < w - 1; ++b)
            head = (head << 1) | next();
        if (head == 0)
            out.push_back(1u); // all zeros: a stuffed one
        else if (head == ones)
            out.push_back(head << 1); // all ones: a stuffed zero
        else
            out.push_back((head << 1) | next());
    }
    return out;
}

std::vector<unsigned> AddCheckWords(std::span<const unsigned> data, int w, int total) {
    const int nroots = total - static_cast<int>(data.size());
    void* codec = Codec(w, total, nroots);
    if (codec == nullptr)
        return {};
    std::vector<unsigned> out(data.begin(), data.end());
    out.resize(static_cast<size_t>(total), 0);
    if (nroots > 0)
        encode_rs_int(codec, out.data(), out.data() + data.size());
    return out;
}

int CorrectCodewords(std::vector<unsigned>& codewords, int d, int w) {
    const int n = static_cast<int>(codewords.size());
    const int nroots = n - d;
    if (d < 0)
        return -1;
    void* codec = Codec(w, n, nroots);
    if (codec == nullptr)
        return -1;
    const unsigned mask = (1u << w) - 1;
    for (unsigned& c : codewords)
        c &= mask;
    const int corrected = decode_rs_int(codec, codewords.data(), nullptr, 0);
    // The codec answers a negative number when the word is beyond correction. More
    // corrections than half the check symbols lie beyond what the code can tell apart (with
    // an odd number of check symbols the codec sometimes reports one more): refused too.
    if (corrected < 0 || 2 * corrected > nroots)
        return -1;
    return corrected;
}

std::vector<unsigned> AssembleCodewords(std::span<const uint8_t> innermostFirst, int w) {
    if (w <= 0)
        return {};
    const size_t n = innermostFirst.size() / static_cast<size_t>(w);
    std::vector<unsigned> codewords(n, 0);
    for (size_t c = 0; c < n; ++c) {
        const size_t first = n * w - 1 - c * w; // most significant bit
        unsigned value = 0;
        for (int b = 0; b < w; ++b)
            value = (value << 1) | (innermostFirst[first - b] ? 1u : 0u);
        codewords[c] = value;
    }
    return codewords;
}

} // namespace aztec
