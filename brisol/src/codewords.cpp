#include "codewords.h"

#include "coders.h"

#include <memory>

namespace brisol {
namespace {

// Galois-field polynomials of the Aztec codes per codeword size (ISO/IEC 24778, 7.4.1).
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
    default:
        return 0;
    }
}

struct CharCodecDeleter {
    void operator()(void* codec) const { free_rs_char(codec); }
};
struct IntCodecDeleter {
    void operator()(void* codec) const { free_rs_int(codec); }
};

// Shortened code of n symbols over GF(2^w), n - d check symbols, roots alpha^1, alpha^2...
// The codec answers the number of corrected symbols, or a negative number when the word is
// beyond correction (-1, and in this build of the library also -2 and -3). More corrections
// than half the check symbols lie beyond what the code can tell apart (with an odd number of
// check symbols the codec sometimes reports one more): refused as well.
bool WithinCorrection(int corrected, int checkSymbols) {
    return corrected >= 0 && 2 * corrected <= checkSymbols;
}

bool CorrectBytes(std::vector<uint8_t>& data, int d, int w) {
    const int n = static_cast<int>(data.size());
    const int full = (1 << w) - 1;
    if (n - d < 0 || n > full)
        return false;
    std::unique_ptr<void, CharCodecDeleter> codec(
        init_rs_char(w, FieldPolynomial(w), 1, 1, n - d, full - n));
    if (!codec)
        return false;
    return WithinCorrection(decode_rs_char(codec.get(), data.data(), nullptr, 0), n - d);
}

bool CorrectInts(std::vector<unsigned>& data, int d, int w) {
    const int n = static_cast<int>(data.size());
    const int full = (1 << w) - 1;
    if (n - d < 0 || n > full)
        return false;
    std::unique_ptr<void, IntCodecDeleter> codec(
        init_rs_int(w, FieldPolynomial(w), 1, 1, n - d, full - n));
    if (!codec)
        return false;
    return WithinCorrection(decode_rs_int(codec.get(), data.data(), nullptr, 0), n - d);
}

} // namespace

std::optional<ModeMessage> DecodeModeMessage(std::span<const uint8_t> bits, bool compact) {
    const int nibbleCount = compact ? 7 : 10;
    const int dataNibbles = compact ? 2 : 4;
    if (static_cast<int>(bits.size()) < nibbleCount * 4)
        return std::nullopt;
    std::vector<uint8_t> nibbles(nibbleCount, 0);
    for (int i = 0; i < nibbleCount * 4; ++i)
        nibbles[i / 4] = static_cast<uint8_t>((nibbles[i / 4] << 1) | (bits[i] ? 1 : 0));
    if (!CorrectBytes(nibbles, dataNibbles, 4))
        return std::nullopt;
    ModeMessage m;
    if (compact) {
        m.layers = nibbles[0] / 4 + 1;
        m.dataCodewords = 16 * (nibbles[0] % 4) + nibbles[1] + 1;
    } else {
        m.layers = 2 * nibbles[0] + nibbles[1] / 8 + 1;
        m.dataCodewords = 256 * (nibbles[1] % 8) + 16 * nibbles[2] + nibbles[3] + 1;
    }
    return m;
}

int CodewordSize(int layers) {
    if (layers >= 1 && layers <= 2)
        return 6;
    if (layers >= 3 && layers <= 8)
        return 8;
    if (layers >= 9 && layers <= 22)
        return 10;
    return 0;
}

std::vector<unsigned> AssembleCodewords(std::span<const uint8_t> bits, int w) {
    if (w <= 0)
        return {};
    const size_t n = bits.size() / static_cast<size_t>(w);
    std::vector<unsigned> codewords(n, 0);
    for (size_t c = 0; c < n; ++c) {
        const size_t first = n * w - 1 - c * w; // most significant bit
        unsigned value = 0;
        for (int b = 0; b < w; ++b)
            value = (value << 1) | (bits[first - b] ? 1u : 0u);
        codewords[c] = value;
    }
    return codewords;
}

bool CorrectCodewords(std::vector<unsigned>& codewords, int d, int w) {
    if (w == 10)
        return CorrectInts(codewords, d, w);
    if (w != 6 && w != 8)
        return false;
    std::vector<uint8_t> bytes(codewords.begin(), codewords.end());
    if (!CorrectBytes(bytes, d, w))
        return false;
    codewords.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace brisol
