// SPDX-License-Identifier: Apache-2.0
// Aztec: the prepared bytes, or a rune, through the Aztec encoder.
#include "encoders.h"

#include <span>

#include "aztec.h"

namespace symbol_writer {

WriteOutcome EncodeAztec(const SymbolData& data, const SymbolShape& shape) {
    aztec::EncodeOptions options;
    // Zero means no share was asked for, and the encoder's own default in EncodeOptions then stays
    // in place.
    if (shape.EcPercent > 0)
        options.ecPercent = shape.EcPercent;
    options.layers = shape.Layers;
    options.format = shape.Form == AztecForm::Compact     ? aztec::Format::Compact
                     : shape.Form == AztecForm::FullRange ? aztec::Format::FullRange
                                                          : aztec::Format::Either;
    options.eci = data.Eci;
    options.gs1 = data.Gs1;
    // A rune is given to the encoder as its value in decimal digits (ISO/IEC 24778, 7.4).
    const std::string runeDigits = shape.Rune >= 0 ? std::to_string(shape.Rune) : std::string();
    // Rune 0 is a valid rune, so the test is for zero or more and only negative values mean none.
    // With Rune 25 the encoder gets the two characters "25", and data.Bytes is not used.
    options.rune = shape.Rune >= 0;
    const std::string& bytes = options.rune ? runeDigits : data.Bytes;
    // The span only points into bytes, which refers to runeDigits or data.Bytes; both live until
    // the call is over.
    const aztec::EncodedSymbol symbol = aztec::Encode(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), options);
    WriteOutcome outcome;
    if (symbol.error != aztec::Error::None) {
        outcome.Failed = Failure::Encoding;
        // The base sets Aztec codes apart from Data Matrix ones in the shared field: encoder error
        // 3 is reported as 103.
        outcome.EncoderError = kAztecErrorBase + static_cast<int>(symbol.error);
        outcome.Message = symbol.message.empty() ? aztec::ErrorText(symbol.error) : symbol.message;
        return outcome;
    }
    // An Aztec symbol is square, so its one size serves as both rows and columns.
    outcome.Symbol.Rows = symbol.matrix.size;
    outcome.Symbol.Columns = symbol.matrix.size;
    outcome.Symbol.Modules = symbol.matrix.modules;
    return outcome;
}

} // namespace symbol_writer
