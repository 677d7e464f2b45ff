// SPDX-License-Identifier: Apache-2.0
// Symbol choice and placement: the smallest symbol whose check words meet the requested
// share (ISO/IEC 24778, 11.3), runes (9), and the module matrix of a symbol.
#include <cmath>
#include <string>

#include "aztec.h"
#include "encode_stream.h"

namespace aztec {
namespace {

// Longer data cannot fit the largest symbol even as Punct pairs (2 bytes in 5 bits).
constexpr size_t kMaxInput = 8000;
// The mode message can declare no more data codewords than this, so a shape with room for more
// must still be refused.
constexpr int kMaxCompactDataWords = 64, kMaxFullDataWords = 2048;

EncodedSymbol Failure(Error error, std::string message) {
    EncodedSymbol s;
    s.error = error;
    s.message = std::move(message);
    return s;
}

// The share is rounded up before the extra words are added: 17 codewords at 23 % give 3.91, so 4,
// plus 3 makes 7. The tiny subtraction keeps a floating-point result just above a whole number
// from costing one more word.
int RequiredCheckWords(int total, double percent, int extra) {
    return static_cast<int>(std::ceil(total * percent / 100.0 - 1e-9)) + extra;
}

// Candidate shapes, smallest first; compact first where sizes are equal (it holds more).
std::vector<Shape> Candidates(const EncodeOptions& o) {
    std::vector<Shape> out;
    auto wanted = [&](Shape s) {
        if (o.format == Format::Compact && !s.compact)
            return false;
        if (o.format == Format::FullRange && s.compact)
            return false;
        // With Format::Either a fixed layer count can still match two shapes: 3 layers gives the
        // compact symbol of 23 modules, then the full-range one of 27.
        return o.layers == 0 || o.layers == s.layers;
    };
    // Sides are odd because of the centre module, hence the step of 2. Starting at one compact
    // layer leaves out runes.
    for (int size = SymbolSize({true, 1}); size <= kMaxSymbolSize; size += 2) {
        for (int l = 1; l <= kMaxCompactLayers; ++l)
            if (SymbolSize({true, l}) == size && wanted({true, l}))
                out.push_back({true, l});
        for (int l = 1; l <= kMaxFullRangeLayers; ++l)
            if (SymbolSize({false, l}) == size && wanted({false, l}))
                out.push_back({false, l});
    }
    return out;
}

// Data codewords of a stream: at least one (an empty message is one padding word).
std::vector<unsigned> DataCodewords(std::span<const uint8_t> bits, int w) {
    std::vector<unsigned> words = StuffCodewords(bits, w);
    // The mode message cannot declare zero data codewords. The filler is what stuffing makes of a
    // word of ones: for w = 6, 31 shifted left gives 62, binary 111110.
    if (words.empty())
        words.push_back(((1u << (w - 1)) - 1) << 1);
    return words;
}

// Callers must have checked that the data and the required check words fit the shape. dataField is
// what the mode message declares; it is separate from data.size() because DrawSymbol may set a
// flag bit in it.
EncodedSymbol Finish(Shape shape, std::vector<unsigned> data, int dataField) {
    const int w = CodewordSize(shape);
    EncodedSymbol s;
    s.shape = shape;
    s.dataCodewords = static_cast<int>(data.size());
    s.checkCodewords = CodewordCount(shape) - s.dataCodewords;
    const std::vector<unsigned> all = AddCheckWords(data, w, CodewordCount(shape));
    ModeMessage message{shape, dataField};
    s.matrix = PlaceSymbol(shape, message, all);
    return s;
}

// The value travels in the mode message alone, so both codeword counts stay 0. Leading zeros are
// accepted ("007" is 7), and the limit of three digits keeps the sum at 999 or less.
EncodedSymbol EncodeRune(std::span<const uint8_t> data) {
    int value = 0;
    if (data.empty() || data.size() > 3)
        return Failure(Error::BadOption, "a rune holds a number from 0 to 255");
    for (uint8_t c : data) {
        if (c < '0' || c > '9')
            return Failure(Error::BadOption, "a rune holds a number from 0 to 255");
        value = value * 10 + (c - '0');
    }
    if (value > 255)
        return Failure(Error::BadOption, "a rune holds a number from 0 to 255");
    EncodedSymbol s;
    s.shape = {true, 0};
    s.matrix = PlaceSymbol(s.shape, {s.shape, value}, {});
    return s;
}

// Answers an empty string when the options are usable, otherwise the message for the caller.
std::string CheckOptions(const EncodeOptions& o) {
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too.
    if (!(o.ecPercent >= 0 && o.ecPercent <= 99) || o.ecExtraWords < 0 || o.ecExtraWords > 100)
        return "the error-correction share must lie between 0 and 99 %";
    if (o.layers < 0 || o.layers > kMaxFullRangeLayers ||
        (o.format == Format::Compact && o.layers > kMaxCompactLayers))
        return "no symbol of that layer count exists in that format";
    if (o.eci < -1 || o.eci > 999999)
        return "an ECI designator lies between 0 and 999999";
    return {};
}

} // namespace

const char* ErrorText(Error error) {
    switch (error) {
    case Error::None:
        return "no error";
    case Error::ModeMessage:
        return "the mode message fails its check";
    case Error::Layers:
        return "the symbol cannot hold the layers or codewords its mode message gives";
    case Error::Codewords:
        return "the data codewords cannot be corrected";
    case Error::StuffedWord:
        return "a data codeword of all zeros or all ones";
    case Error::Truncated:
        return "the data end inside a binary run or a flag sequence";
    case Error::BadFlag:
        return "a reserved flag character or a malformed ECI designator";
    case Error::Orientation:
        return "the orientation marks are not found";
    case Error::TooLong:
        return "the data do not fit the largest symbol allowed";
    case Error::BadOption:
        return "the encoding options are out of range";
    }
    return "unknown error";
}

EncodedSymbol Encode(std::span<const uint8_t> data, const EncodeOptions& options) {
    if (const std::string problem = CheckOptions(options); !problem.empty())
        return Failure(Error::BadOption, problem);
    if (options.rune)
        return EncodeRune(data);
    if (data.size() > kMaxInput)
        return Failure(Error::TooLong, ErrorText(Error::TooLong));
    // The stream does not depend on the shape, so the costly shortest-path search runs once for
    // all candidates.
    const EncodedStream stream = EncodeStream(data, options.eci, options.gs1);
    int w = 0;
    std::vector<unsigned> words;
    // Candidates come smallest first, so the first one that passes is the answer.
    for (Shape shape : Candidates(options)) {
        // The word size does not simply grow along the list: compact 2 layers use 6 bits, compact
        // 3 use 8, then full-range 2 use 6 again, so the words are rebuilt at each change.
        // Starting from w = 0 forces the first build.
        if (CodewordSize(shape) != w) { // stuffing depends on the word size only
            w = CodewordSize(shape);
            // AvoidLongFill changes the bits in place, so each word size starts from a fresh copy
            // of the stream.
            std::vector<uint8_t> bits = stream.bits;
            AvoidLongFill(bits, stream.finalMode, w);
            words = DataCodewords(bits, w);
        }
        const int d = static_cast<int>(words.size());
        const int total = CodewordCount(shape);
        // With the default options a compact one-layer symbol of 17 codewords needs 7 check words,
        // so it takes at most 10 data codewords; with 11 the loop moves on.
        if (d > (shape.compact ? kMaxCompactDataWords : kMaxFullDataWords) ||
            total - d < RequiredCheckWords(total, options.ecPercent, options.ecExtraWords))
            continue;
        return Finish(shape, words, d);
    }
    // Also reached when a fixed format or layer count leaves only shapes that are too small.
    return Failure(Error::TooLong, ErrorText(Error::TooLong));
}

EncodedSymbol DrawSymbol(std::span<const uint8_t> bits, Shape shape, const Drawing& drawing) {
    if (!IsValidShape(shape) || IsRune(shape))
        return Failure(Error::BadOption, "no such symbol");
    const int w = CodewordSize(shape);
    // Unlike Encode, this uses the bits as given, without AvoidLongFill, so a test controls the
    // stream exactly.
    const std::vector<unsigned> words = DataCodewords(bits, w);
    const int d = static_cast<int>(words.size());
    const int total = CodewordCount(shape);
    if (d > (shape.compact ? kMaxCompactDataWords : kMaxFullDataWords) ||
        total - d < RequiredCheckWords(total, drawing.ecPercent, drawing.ecExtraWords))
        return Failure(Error::TooLong, ErrorText(Error::TooLong));
    // Reader initialisation: the top bit of the codeword-count field (9).
    const int flag = drawing.readerInitialisation ? (shape.compact ? 0x20 : 0x400) : 0;
    // The field holds the count minus one, so the flag is set on d - 1 and the 1 is added back: 10
    // data codewords in a compact symbol give 9 | 32 = 41, passed on as 42. The dataCodewords
    // member keeps the real 10.
    EncodedSymbol s = Finish(shape, words, ((d - 1) | flag) + 1);
    // Only the mode ring is rewritten; size, data modules and check words still follow the real
    // shape.
    if (drawing.declaredLayers > 0) {
        Shape declared{shape.compact, drawing.declaredLayers};
        const std::vector<uint8_t> mode = EncodeModeMessage({declared, ((d - 1) | flag) + 1});
        const int c = s.matrix.size / 2;
        const auto ring = ModeMessagePositions(shape.compact);
        for (size_t i = 0; i < ring.size(); ++i)
            s.matrix.Set(c + ring[i].x, c + ring[i].y, mode[i]);
    }
    return s;
}

ModuleMatrix PlaceSymbol(Shape shape, const ModeMessage& message,
                         std::span<const unsigned> codewords) {
    ModuleMatrix m;
    m.size = SymbolSize(shape);
    m.modules.assign(static_cast<size_t>(m.size) * m.size, 0);
    // Shifts symbol coordinates to matrix indices: at size 15, c is 7 and -7..7 becomes 0..14.
    const int c = m.size / 2;
    for (int y = -c; y <= c; ++y)
        for (int x = -c; x <= c; ++x)
            if (const int v = FixedModule(shape, {x, y}); v >= 0)
                m.Set(c + x, c + y, static_cast<uint8_t>(v));
    const std::vector<uint8_t> mode = EncodeModeMessage(message);
    const auto ring = ModeMessagePositions(shape.compact);
    for (size_t i = 0; i < ring.size() && i < mode.size(); ++i)
        m.Set(c + ring[i].x, c + ring[i].y, mode[i]);
    const int w = CodewordSize(shape);
    // A rune ends here, before w is used as a divisor.
    if (w == 0)
        return m;
    const auto& positions = DataModulePositions(shape);
    // A compact one-layer symbol has 104 data modules: 104 % 6 leaves 2 of padding and 102 for 17
    // codewords. The padding keeps the 0 from the initial fill.
    const size_t pad = positions.size() % static_cast<size_t>(w); // light, ahead of the codewords
    for (size_t k = 0; k + pad < positions.size(); ++k) {
        const size_t word = k / static_cast<size_t>(w);
        // Most significant bit first: for w = 6, k = 8 is bit 3 of codeword 1.
        const int bit = w - 1 - static_cast<int>(k % static_cast<size_t>(w));
        // Positions past the last codeword given are set light instead of reading beyond the span.
        const unsigned v = word < codewords.size() ? codewords[word] >> bit & 1u : 0u;
        m.Set(c + positions[k + pad].x, c + positions[k + pad].y, static_cast<uint8_t>(v));
    }
    return m;
}

} // namespace aztec
