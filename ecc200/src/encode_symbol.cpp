// SPDX-License-Identifier: Apache-2.0
// EncodeSymbol: text to symbol matrix. Encodation, size choice, padding, check words,
// placement and framing.
#include <new>
#include <string>
#include <vector>

#include "encode_schemes.h"

namespace ecc200 {
namespace {

// Two entry points lead to the same finished matrix: EncodeSymbol takes byte text, while
// WriteSymbol takes integer symbols that may include FNC1 and can put GS1 and ECI codewords in
// front. Each encodes the data, settles on a row of ALL_SIZES whose data capacity holds the
// result, and then works on that one codeword buffer. The order is fixed: padding fills the data
// part up to the row's capacity, check words are computed over the padded data, and only then are
// the modules placed and framed. A failure returns an empty optional with the reason in error.
constexpr uint8_t kPad = 129;

// The range test relies on the mode codes from kEncodeC40 to kEncodeBase256 being contiguous.
// kEncodeSmallest is not accepted here; WriteSymbol admits it with a test of its own.
bool ModeSupported(int modeCode) {
    return modeCode == kEncodeAsciiDefault || modeCode == kEncodeAscii ||
           (modeCode >= kEncodeC40 && modeCode <= kEncodeBase256);
}

// Either error is set and index stays -1, or error is kEncodeOk and index is a valid row of
// ALL_SIZES, so callers must look at error before they index the table.
struct SizeChoice {
    int index = -1;
    int error = kEncodeOk;
    CW_BUFFER codewords;
};

// The requested row, or the first row in table order whose data capacity holds the
// codewords. EDIFACT ends differently for different room left, so it is encoded per row.
SizeChoice ChooseSize(const ENCODE_REQUEST& request, std::string_view text) {
    SizeChoice choice;
    // Encoding comes before the size lookup, so text the mode cannot carry is reported as
    // kEncodeBadText even when the requested size is unknown too.
    std::optional<CW_BUFFER> encoded = EncodeText(text, request.ModeCode);
    if (!encoded) {
        choice.error = kEncodeBadText;
        return choice;
    }
    // A zero in either dimension is enough for automatic choice; the other dimension is then
    // ignored.
    const bool automatic = request.Columns == 0 || request.Rows == 0;
    const int requested =
        automatic ? -1 : FindSizeIndex(request.Rows, request.Columns, request.Sizes);
    if (!automatic && requested < 0) {
        choice.error = kEncodeBadSize;
        return choice;
    }
    // A requested size becomes a range of one row, so the same loop serves both cases and a larger
    // row is never substituted.
    const int first = automatic ? 0 : requested;
    const int last = automatic ? kSizeCount - 1 : requested;
    for (int i = first; i <= last; ++i) {
        const int capacity = ALL_SIZES[static_cast<size_t>(i)].DataCodewords;
        if (request.ModeCode == kEncodeEdifact)
            encoded = EncodeText(text, request.ModeCode, capacity);
        if (encoded && encoded->Length <= capacity) {
            choice.index = i;
            choice.codewords = std::move(*encoded);
            return choice;
        }
    }
    choice.error = automatic ? kEncodeTooLongForAll : kEncodeTooLongForSize;
    return choice;
}

MODULE_MATRIX PlaceSymbolCodewords(const CW_BUFFER& codewords, const SIZE_ROW& row) {
    MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
    // Length is reset on a copy, which leaves the caller's buffer and its count as they were.
    CW_BUFFER placing = codewords;
    placing.Length = 0;
    PlaceCodewords(mapping, placing, WRITE_ACCESSORS);
    DrawFixedCornerPattern(mapping);
    return mapping;
}

} // namespace

// The first pad is the plain value 129; each later one is varied by its 1-based position. With 3
// codewords and a capacity of 5, position 4 gets 129, and position 5 gets 129 + 745 % 253 + 1 =
// 369, less 254, which is 115.
void PadCodewords(CW_BUFFER& buffer, int dataCapacity) {
    if (buffer.Length >= dataCapacity)
        return;
    buffer.Append(kPad);
    while (buffer.Length < dataCapacity) {
        const int position = buffer.Length + 1;
        int v = kPad + (149 * position) % 253 + 1;
        // The sum runs from 130 to 382, so one subtraction is enough to bring it into 1..254.
        if (v > 254)
            v -= 254;
        buffer.Append(static_cast<uint8_t>(v));
    }
}

std::optional<ENCODE_RESULT> EncodeSymbol(const ENCODE_REQUEST& request, std::string_view text,
                                          int& error) {
    error = kEncodeOk;
    if (!ModeSupported(request.ModeCode)) {
        error = kEncodeBadText;
        return std::nullopt;
    }
    // Names the step in progress, so that the single bad_alloc handler below can report which
    // allocation failed. It has to be advanced before each step starts.
    int stage = kEncodeNoBuffer;
    try {
        SizeChoice choice = ChooseSize(request, text);
        if (choice.error != kEncodeOk) {
            error = choice.error;
            return std::nullopt;
        }
        const SIZE_ROW& row = ALL_SIZES[static_cast<size_t>(choice.index)];
        PadCodewords(choice.codewords, row.DataCodewords);
        stage = kEncodeNoBlock;
        if (!AddCheckWords(choice.codewords, row)) {
            error = kEncodeNoBlock;
            return std::nullopt;
        }
        stage = kEncodeNoMapping;
        MODULE_MATRIX mapping = PlaceSymbolCodewords(choice.codewords, row);
        stage = kEncodeNoSymbol;
        ENCODE_RESULT result;
        result.Symbol = BuildSymbolMatrix(mapping, row);
        // The mapping is moved only after BuildSymbolMatrix has read it.
        result.Mapping = std::move(mapping);
        return result;
    } catch (const std::bad_alloc&) {
        error = stage;
        return std::nullopt;
    }
}

namespace {

// Padding, check words, placement and framing of the chosen size.
std::optional<ENCODE_RESULT> FinishSymbol(CW_BUFFER& codewords, const SIZE_ROW& row, int& error) {
    // Works as in EncodeSymbol: stage becomes the error if memory runs out. Because bad_alloc is
    // handled here, the handler in WriteSymbol does not overwrite the more exact code.
    int stage = kEncodeNoBuffer;
    try {
        PadCodewords(codewords, row.DataCodewords);
        stage = kEncodeNoBlock;
        if (!AddCheckWords(codewords, row)) {
            error = kEncodeNoBlock;
            return std::nullopt;
        }
        stage = kEncodeNoMapping;
        MODULE_MATRIX mapping = PlaceSymbolCodewords(codewords, row);
        stage = kEncodeNoSymbol;
        ENCODE_RESULT result;
        result.Symbol = BuildSymbolMatrix(mapping, row);
        result.Mapping = std::move(mapping);
        return result;
    } catch (const std::bad_alloc&) {
        error = stage;
        return std::nullopt;
    }
}

// ASCII with FNC1: digit pairs, upper shift, 232 for FNC1.
CW_BUFFER AsciiWithFnc1(std::span<const int> symbols, std::span<const uint8_t> prefix) {
    CW_BUFFER out;
    for (uint8_t c : prefix)
        out.Append(c);
    for (size_t i = 0; i < symbols.size(); ++i) {
        const int s = symbols[i];
        const auto digit = [](int v) { return v >= '0' && v <= '9'; };
        // Pairs are taken greedily from the left, and an odd last digit goes out alone: "123"
        // gives 130 + 12 = 142, then '3' + 1 = 52.
        if (digit(s) && i + 1 < symbols.size() && digit(symbols[i + 1])) {
            out.Append(static_cast<uint8_t>(130 + 10 * (s - '0') + (symbols[i + 1] - '0')));
            ++i;
        } else if (s == kFnc1Symbol) {
            out.Append(232);
        } else if (s >= 128) {
            // Symbol 200 becomes 235 followed by 73.
            out.Append(235);
            out.Append(static_cast<uint8_t>(s - 127));
        } else {
            out.Append(static_cast<uint8_t>(s + 1));
        }
    }
    return out;
}

// The data codewords of the request for a symbol of the given capacity; none when the mode
// cannot carry the data (error says why) or, for the smallest encodation, it does not fit.
std::optional<CW_BUFFER> WriteCodewords(const WRITE_REQUEST& request,
                                        std::span<const uint8_t> prefix, int capacity, int& error) {
    // An empty result here leaves error at kEncodeOk, which the loop in WriteSymbol takes as "try
    // the next row". The failures further down set error and end the search.
    if (request.ModeCode == kEncodeSmallest)
        return EncodeSmallest(request.Symbols, prefix, capacity);
    if (request.ModeCode == kEncodeAscii || request.ModeCode == kEncodeAsciiDefault)
        return AsciiWithFnc1(request.Symbols, prefix);
    std::string bytes;
    for (int s : request.Symbols) {
        if (s == kFnc1Symbol) {
            error = kWriteFnc1OutOfMode;
            return std::nullopt;
        }
        bytes += static_cast<char>(s);
    }
    // The prefix occupies the first codewords of the symbol. Base256 needs their number because
    // its randomising depends on position; the other schemes get only the room that is left.
    const int start = static_cast<int>(prefix.size());
    std::optional<CW_BUFFER> data = request.ModeCode == kEncodeBase256
                                        ? EncodeBase256(bytes, start)
                                        : EncodeText(bytes, request.ModeCode, capacity - start);
    if (!data) {
        error = kEncodeBadText;
        return std::nullopt;
    }
    CW_BUFFER out;
    for (uint8_t c : prefix)
        out.Append(c);
    for (uint8_t c : data->Held())
        out.Append(c);
    return out;
}

} // namespace

std::optional<ENCODE_RESULT> WriteSymbol(const WRITE_REQUEST& request, int& error) {
    error = kEncodeOk;
    if (!ModeSupported(request.ModeCode) && request.ModeCode != kEncodeSmallest) {
        error = kEncodeBadText;
        return std::nullopt;
    }
    if (request.Eci < -1 || request.Eci > kLargestEci) {
        error = kWriteBadEci;
        return std::nullopt;
    }
    // The range is checked before any encoding because later steps narrow symbols to a byte, where
    // an out-of-range value would silently turn into another character.
    for (int s : request.Symbols) {
        if (s < 0 || s > kFnc1Symbol) {
            error = kEncodeBadText;
            return std::nullopt;
        }
    }
    // FNC1 first marks GS1 data (ISO/IEC 16022, 5.2.4.1); the ECI designator follows it.
    std::vector<uint8_t> prefix;
    if (request.Gs1)
        prefix.push_back(232);
    // -1 means no designator, while 0 is a real ECI and is written. GS1 data with ECI 26 starts
    // with 232, 241, 27. The range check above ensures that EciCodewords does not return an empty
    // list here.
    if (request.Eci >= 0) {
        const std::vector<uint8_t> eci = EciCodewords(request.Eci);
        prefix.insert(prefix.end(), eci.begin(), eci.end());
    }
    const bool automatic = request.Columns == 0 || request.Rows == 0;
    const int requested =
        automatic ? -1 : FindSizeIndex(request.Rows, request.Columns, request.Sizes);
    if (!automatic && requested < 0) {
        error = kEncodeBadSize;
        return std::nullopt;
    }
    try {
        // The shortest path without a symbol's room bounds every size's count from below
        // (a full symbol saves at most two codewords of ending), so smaller sizes are skipped
        // without a search of their own.
        int floor = 0;
        if (request.ModeCode == kEncodeSmallest) {
            const auto unbounded = EncodeSmallest(request.Symbols, prefix, kUnboundedCapacity);
            // The count includes the prefix. An unbounded result of 20 codewords gives a floor of
            // 18, so rows holding fewer than 18 are passed over.
            floor = unbounded ? unbounded->Length - 2 : kUnboundedCapacity;
        }
        const int first = automatic ? 0 : requested;
        const int last = automatic ? kSizeCount - 1 : requested;
        for (int i = first; i <= last; ++i) {
            const SIZE_ROW& row = ALL_SIZES[static_cast<size_t>(i)];
            if (row.DataCodewords < floor)
                continue;
            std::optional<CW_BUFFER> codewords =
                WriteCodewords(request, prefix, row.DataCodewords, error);
            // Tells data the mode cannot carry, which no larger size would cure, from data that
            // merely does not fit this row.
            if (error != kEncodeOk)
                return std::nullopt;
            if (codewords && codewords->Length <= row.DataCodewords)
                return FinishSymbol(*codewords, row, error);
        }
    } catch (const std::bad_alloc&) {
        error = kEncodeNoBuffer;
        return std::nullopt;
    }
    error = automatic ? kEncodeTooLongForAll : kEncodeTooLongForSize;
    return std::nullopt;
}

} // namespace ecc200
