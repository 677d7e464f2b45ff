// SPDX-License-Identifier: Apache-2.0
#include "recognize_aztec.h"

#include <span>

#include "aztec_decode.h"
#include "codewords.h"
#include "find_bullseye.h"
#include "symbol_geometry.h"

namespace brisol {
namespace {

// Bit stuffing never lets a data codeword be all zeros or all ones (ISO/IEC 24778, 7.3.1.2):
// such a word after correction means the layers were not where they were looked for (a
// blank area samples as a valid all-zero code word).
bool DataCodewordsPossible(const std::vector<unsigned>& codewords, int d, int w) {
    const unsigned ones = (1u << w) - 1;
    for (int i = 0; i < d && i < static_cast<int>(codewords.size()); ++i)
        if (codewords[i] == 0 || codewords[i] == ones)
            return false;
    return true;
}

// A reader-initialisation symbol sets the top bit of the mode message's data-codeword field
// (ISO/IEC 24778, mode message: 0x20 of the compact six-bit field, 0x400 of the full-range 11-bit
// one). With that bit the count exceeds what the layers hold; without it, it is the count.
// Clears the bit and answers true only then, so no readable count is ever changed.
bool TakeReaderInitialisation(ModeMessage& message, bool compact, int codewords) {
    const int flag = compact ? 0x20 : 0x400;
    const int field = message.dataCodewords - 1;
    if (message.dataCodewords < codewords || (field & flag) == 0)
        return false;
    const int count = (field & ~flag) + 1;
    if (count >= codewords)
        return false;
    message.dataCodewords = count;
    return true;
}

} // namespace

int RecognizeAztec(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect) {
    OrientedCorners corners;
    if (const int r = FindOrientation(context, rect, corners); r != kAztecOk)
        return r;
    SymbolGeometry geometry;
    ModeMessage message;
    if (const int r = ReadModeMessage(context, corners, geometry, message); r != kAztecOk)
        return r;
    // Beyond 22 layers no codeword size applies: nothing could be decoded.
    const int w = CodewordSize(message.layers);
    if (w == 0 || message.layers > kMaxDeclaredLayers)
        return kDataCheck;
    if (const int r = SampleLayers(context, geometry, message.layers); r != kAztecOk)
        return r;
    std::vector<unsigned> codewords = AssembleCodewords(
        std::span<const uint8_t>(context.bits.data(), static_cast<size_t>(context.bitCount)), w);
    const bool readerInit = TakeReaderInitialisation(message, context.mode == ReadingMode::Compact,
                                                     static_cast<int>(codewords.size()));
    if (!CorrectCodewords(codewords, message.dataCodewords, w) ||
        !DataCodewordsPossible(codewords, message.dataCodewords, w))
        return kDataCheck;
    DecodeAztecCodewords(context.decoded, message.dataCodewords, static_cast<uint8_t>(w),
                         codewords);
    context.decoded.facts.ReaderProgramming = readerInit;
    return kAztecOk;
}

int RunRecognition(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect, bool readsCompact) {
    if (const int r = FindBullseyeContours(context, rect, readsCompact ? 3 : 4); r != kAztecOk)
        return r;
    context.mode = ReadingMode::FullRange;
    const int result = RecognizeAztec(context, rect);
    if (result == kAztecOk || !readsCompact)
        return result;
    context.mode = ReadingMode::Compact;
    return RecognizeAztec(context, rect);
}

} // namespace brisol
