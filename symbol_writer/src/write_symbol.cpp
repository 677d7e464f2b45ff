// SPDX-License-Identifier: Apache-2.0
// The writing pipeline: the shape and the request checked, the data prepared, the
// symbology's encoder called.
#include "write_symbol.h"

#include "ecc200.h"
#include "encoders.h"
#include "gs1_elements.h"
#include "symbol_text.h"

namespace symbol_writer {
namespace {

// Takes a request to a finished symbol in two stages: PrepareData settles the bytes and their ECI,
// and EncodeData passes them to the encoder of the chosen symbology. The checks answer with a
// message that is empty when all is well, and the first message found ends the work as a request
// failure. Both stages check the shape, because EncodeData can also be called with data that did
// not come from PrepareData.
constexpr int kMaxAztecLayers = 32;
constexpr int kMaxCompactLayers = 4;
constexpr int kLargestEci = 999999;

std::string CheckAztecShape(const SymbolShape& shape) {
    if (shape.Scheme != Mode::Smallest)
        return std::string("Aztec has no ") + ModeName(shape.Scheme) +
               " mode: encodation modes are Data Matrix's";
    if (shape.Rows != 0 || shape.Columns != 0)
        return "Aztec sizes are chosen by layers and form, not by rows x columns";
    // Zero means no share was asked for, so 0 passes while 4 and 91 are refused. Layers below
    // treats 0 the same way.
    if (shape.EcPercent != 0 && (shape.EcPercent < 5 || shape.EcPercent > 90))
        return "the error-correction share must be 5 to 90 percent";
    if (shape.Layers < 0 || shape.Layers > kMaxAztecLayers)
        return "Aztec symbols have 1 to 32 layers";
    if (shape.Form == AztecForm::Compact && shape.Layers > kMaxCompactLayers)
        return "compact Aztec symbols have 1 to 4 layers";
    // -1 stands for no rune. 0 is a real rune, which is why the tests for one are written as >= 0.
    if (shape.Rune < -1 || shape.Rune > 255)
        return "a rune is 0 to 255";
    if (shape.Rune >= 0 &&
        (shape.Layers != 0 || shape.Form != AztecForm::Either || shape.EcPercent != 0))
        return "a rune is a fixed 11x11 symbol: it takes no layers, form or error-correction "
               "share";
    return {};
}

std::string CheckDataMatrixShape(const SymbolShape& shape) {
    if (shape.EcPercent != 0 || shape.Layers != 0 || shape.Form != AztecForm::Either ||
        shape.Rune != -1)
        return "the error-correction share, layers, compact or full form and runes are "
               "Aztec's, not Data Matrix's";
    // Only two zeros leave the size open. With 10 rows and 0 columns the pair goes to the size
    // lookup like any other.
    const bool automatic = shape.Rows == 0 && shape.Columns == 0;
    if (!automatic &&
        ecc200::FindSizeIndex(shape.Rows, shape.Columns, ecc200::SizeSet::WithDmre) < 0)
        return "no Data Matrix symbol is " + std::to_string(shape.Rows) + "x" +
               std::to_string(shape.Columns) + " (rows x columns)";
    return {};
}

// What the data options say against each other and against the shape.
std::string CheckDataOptions(const WriteRequest& request) {
    const SymbolShape& shape = request.Shape;
    if (request.Eci < -1 || request.Eci > kLargestEci)
        return "the ECI designator must be 0 to 999999";
    if (shape.Rune >= 0) {
        if (!request.Data.empty())
            return "a rune carries no data: give either a rune or a text";
        if (request.Gs1 || request.Eci >= 0)
            return "a rune carries no GS1 data and no ECI";
    }
    // Aztec needs no test here: PrepareData calls CheckShape first, and that lets an Aztec request
    // through only with Mode::Smallest.
    if (request.Gs1 && shape.Code == Symbology::DataMatrix && shape.Scheme != Mode::Smallest &&
        shape.Scheme != Mode::Ascii)
        return "GS1 data needs the smallest or the ASCII mode";
    return {};
}

PreparedData Refused(std::string why) {
    PreparedData prepared;
    prepared.Error = std::move(why);
    return prepared;
}

} // namespace

std::string CheckShape(const SymbolShape& shape) {
    return shape.Code == Symbology::Aztec ? CheckAztecShape(shape) : CheckDataMatrixShape(shape);
}

PreparedData PrepareData(const WriteRequest& request) {
    if (std::string why = CheckShape(request.Shape); !why.empty())
        return Refused(std::move(why));
    if (std::string why = CheckDataOptions(request); !why.empty())
        return Refused(std::move(why));
    PreparedData prepared;
    prepared.Data.Gs1 = request.Gs1;
    prepared.Data.Eci = request.Eci;
    // The rune's value stays in the shape. The bytes are left empty and the ECI is -1, as
    // CheckDataOptions has refused anything else.
    if (request.Shape.Rune >= 0)
        return prepared;
    // Tested before Raw, so a request with both set is still parsed as GS1 elements. The requested
    // ECI is kept.
    if (request.Gs1) {
        Gs1Elements elements = ParseGs1(request.Data);
        if (!elements.Ok())
            return Refused(std::move(elements.Error));
        prepared.Data.Bytes = std::move(elements.Elements);
        return prepared;
    }
    // These bytes skip the UTF-8 check and any conversion. A requested ECI goes with them as a
    // bare label.
    if (request.Raw) {
        prepared.Data.Bytes = request.Data;
        return prepared;
    }
    SymbolText text = TextForSymbol(request.Data, request.Eci);
    if (!text.Error.empty())
        return Refused(std::move(text.Error));
    prepared.Data.Bytes = std::move(text.Bytes);
    // Replaces the requested value, since the text rules may pick a designator: -1 becomes 26 when
    // a character lies outside ISO/IEC 8859-1.
    prepared.Data.Eci = text.Eci;
    return prepared;
}

WriteOutcome EncodeData(const SymbolData& data, const SymbolShape& shape) {
    if (std::string why = CheckShape(shape); !why.empty())
        return {Failure::Request, 0, std::move(why), {}};
    // Repeated from CheckDataOptions, which sees only whole requests and is not called on this
    // path.
    if (data.Eci < -1 || data.Eci > kLargestEci)
        return {Failure::Request, 0, "the ECI designator must be 0 to 999999", {}};
    return shape.Code == Symbology::Aztec ? EncodeAztec(data, shape)
                                          : EncodeDataMatrix(data, shape);
}

WriteOutcome WriteSymbol(const WriteRequest& request) {
    PreparedData prepared = PrepareData(request);
    if (!prepared.Error.empty())
        return {Failure::Request, 0, std::move(prepared.Error), {}};
    return EncodeData(prepared.Data, request.Shape);
}

} // namespace symbol_writer
