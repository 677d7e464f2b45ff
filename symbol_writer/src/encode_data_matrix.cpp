// SPDX-License-Identifier: Apache-2.0
// Data Matrix: the prepared bytes through the ECC200 encoder, its errors as sentences.
#include "encoders.h"

#include "ecc200.h"

namespace symbol_writer {
namespace {

// The switch has no default: Smallest leaves it by break and reaches the final return, as would a
// value outside the enumeration.
int ModeCode(Mode mode) {
    switch (mode) {
    case Mode::Ascii:
        return ecc200::kEncodeAscii;
    case Mode::C40:
        return ecc200::kEncodeC40;
    case Mode::Text:
        return ecc200::kEncodeText;
    case Mode::X12:
        return ecc200::kEncodeX12;
    case Mode::Edifact:
        return ecc200::kEncodeEdifact;
    case Mode::Base256:
        return ecc200::kEncodeBase256;
    case Mode::Smallest:
        break;
    }
    return ecc200::kEncodeSmallest;
}

// GS1 data: every GS (ISO/IEC 646 29) is a field separator, written as FNC1; a leading one
// is the FNC1 that the GS1 flag writes anyway.
std::vector<int> SymbolsOf(const SymbolData& data) {
    // The symbols are ints rather than bytes because FNC1 has to stand in the list beside the byte
    // values.
    std::vector<int> symbols;
    symbols.reserve(data.Bytes.size());
    for (const char c : data.Bytes) {
        // Where char is signed, byte E9 would otherwise become -23 instead of 233.
        const int byte = static_cast<unsigned char>(c);
        if (data.Gs1 && byte == 29) {
            // The list stays empty until the first data byte, so a whole run of leading separators
            // is dropped, not just one. Without the GS1 flag a byte 29 takes the other branch and
            // is kept as data.
            if (!symbols.empty())
                symbols.push_back(ecc200::kFnc1Symbol);
        } else {
            symbols.push_back(byte);
        }
    }
    return symbols;
}

// Turns the encoder's error code into the sentence for WriteOutcome::Message. It needs the request
// as it was encoded, because the size message quotes its rows and columns and encodes its symbols
// again.
std::string Explain(int error, const ecc200::WRITE_REQUEST& request, Mode mode) {
    switch (error) {
    case ecc200::kEncodeBadText:
        return std::string("the data holds a character the ") + ModeName(mode) +
               " mode cannot write";
    case ecc200::kEncodeTooLongForAll:
        return "the data is too long for any Data Matrix symbol (at most 1558 codewords, "
               "3116 digits, 2335 letters or 1555 bytes)";
    case ecc200::kEncodeTooLongForSize: {
        // Encodes the same symbols once more in the smallest way and without a capacity limit,
        // just to learn their length. The request may have asked for another mode that takes more
        // codewords, which is why the message says "at least".
        const auto needed = ecc200::EncodeSmallest(request.Symbols, {}, ecc200::kUnboundedCapacity);
        const int index =
            ecc200::FindSizeIndex(request.Rows, request.Columns, ecc200::SizeSet::WithDmre);
        std::string text = "the data does not fit the " + std::to_string(request.Rows) + "x" +
                           std::to_string(request.Columns) + " symbol";
        // The figures are added only when the size was found in the table and the second encoding
        // succeeded; index must not be negative when it is used to read ALL_SIZES.
        if (index >= 0 && needed)
            text += " (it holds " +
                    std::to_string(ecc200::ALL_SIZES[static_cast<size_t>(index)].DataCodewords) +
                    " codewords, the data needs at least " + std::to_string(needed->Length) + ")";
        return text;
    }
    case ecc200::kWriteBadEci:
        return "the ECI designator must be 0 to 999999";
    case ecc200::kWriteFnc1OutOfMode:
        return "GS1 data needs the smallest or the ASCII mode";
    default:
        return "the symbol could not be written (code " + std::to_string(error) + ")";
    }
}

} // namespace

// Copies data and shape into one encoder request, which stays alive after the call so that Explain
// can read it on failure.
WriteOutcome EncodeDataMatrix(const SymbolData& data, const SymbolShape& shape) {
    ecc200::WRITE_REQUEST request;
    request.Gs1 = data.Gs1;
    request.ModeCode = ModeCode(shape.Scheme);
    request.Eci = data.Eci;
    request.Symbols = SymbolsOf(data);
    request.Rows = shape.Rows;
    request.Columns = shape.Columns;
    WriteOutcome outcome;
    int error = 0;
    // An empty result means failure, and error then holds the code, which is passed on unchanged
    // as EncoderError and also selects the message.
    const auto written = ecc200::WriteSymbol(request, error);
    if (!written) {
        outcome.Failed = Failure::Encoding;
        outcome.EncoderError = error;
        outcome.Message = Explain(error, request, shape.Scheme);
        return outcome;
    }
    // Rows and columns are taken from the written symbol, not from the shape, where 0 x 0 leaves
    // the choice of size to the encoder.
    outcome.Symbol.Rows = written->Symbol.Rows;
    outcome.Symbol.Columns = written->Symbol.Columns;
    outcome.Symbol.Modules = written->Symbol.Modules;
    return outcome;
}

} // namespace symbol_writer
