// EncodeSymbol: text to symbol matrix. Encodation, size choice, padding, check words,
// placement and framing.
#include <new>

#include "ecc200.h"

namespace ecc200 {
namespace {

constexpr uint8_t kPad = 129;

bool ModeSupported(int modeCode) {
    return modeCode == kEncodeAsciiDefault || modeCode == kEncodeAscii ||
           (modeCode >= kEncodeC40 && modeCode <= kEncodeBase256);
}

struct SizeChoice {
    int index = -1;
    int error = kEncodeOk;
    CW_BUFFER codewords;
};

// The requested row, or the first row in table order whose data capacity holds the
// codewords. EDIFACT ends differently for different room left, so it is encoded per row.
SizeChoice ChooseSize(const ENCODE_REQUEST& request, std::string_view text) {
    SizeChoice choice;
    std::optional<CW_BUFFER> encoded = EncodeText(text, request.ModeCode);
    if (!encoded) {
        choice.error = kEncodeBadText;
        return choice;
    }
    const bool automatic = request.Columns == 0 || request.Rows == 0;
    const int requested =
        automatic ? -1 : FindSizeIndex(request.Rows, request.Columns, request.Sizes);
    if (!automatic && requested < 0) {
        choice.error = kEncodeBadSize;
        return choice;
    }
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
    CW_BUFFER placing = codewords;
    placing.Length = 0;
    PlaceCodewords(mapping, placing, WRITE_ACCESSORS);
    DrawFixedCornerPattern(mapping);
    return mapping;
}

} // namespace

void PadCodewords(CW_BUFFER& buffer, int dataCapacity) {
    if (buffer.Length >= dataCapacity)
        return;
    buffer.Append(kPad);
    while (buffer.Length < dataCapacity) {
        const int position = buffer.Length + 1;
        int v = kPad + (149 * position) % 253 + 1;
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
        stage = kEncodeNoResult;
        ENCODE_RESULT result;
        stage = kEncodeNoSymbol;
        result.Symbol = BuildSymbolMatrix(mapping, row);
        result.Mapping = std::move(mapping);
        return result;
    } catch (const std::bad_alloc&) {
        error = stage;
        return std::nullopt;
    }
}

} // namespace ecc200
