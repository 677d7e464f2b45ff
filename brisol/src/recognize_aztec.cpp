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
    if (!CorrectCodewords(codewords, message.dataCodewords, w) ||
        !DataCodewordsPossible(codewords, message.dataCodewords, w))
        return kDataCheck;
    DecodeAztecCodewords(context.decoded, message.dataCodewords, static_cast<uint8_t>(w),
                         codewords);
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
