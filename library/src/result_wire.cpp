// SPDX-License-Identifier: Apache-2.0
#include "result_wire.h"

#include <cstdint>

#include "tavlin/byte_wire.h"

namespace tavlin::api::detail {
namespace {

// Every number goes as 64 bits, so that a field's width never has to match between ends.
class Writer {
  public:
    void Number(int64_t value) { out_.Put(value); }
    void Text(const std::string& text) { out_.PutString(text); }
    std::string Take() { return out_.Take(); }

  private:
    ByteWriter out_;
};

// Each call takes the next field and moves on, so the calls must come in the order SerialiseResult
// wrote. After a false the caller gives up the whole frame.
class Reader {
  public:
    explicit Reader(const std::string& source) : in_(source) {}
    bool Int(int& value) {
        int64_t wide = 0;
        // The 64-bit value must fit an int before it is narrowed: 2147483648 is refused where a
        // plain cast would change it.
        if (!in_.Get(wide) || wide < INT32_MIN || wide > INT32_MAX)
            return false;
        value = static_cast<int>(wide);
        return true;
    }
    bool Text(std::string& text) { return in_.GetBytes(text); }
    bool AtEnd() const { return in_.AtEnd(); }

  private:
    ByteReader in_;
};

// Limits no honest worker reaches; a garbled frame past them is refused.
constexpr int kMaxBarcodes = 1 << 16;
constexpr int kMaxEci = 1 << 12;

} // namespace

// The fields carry no names or tags, so their order is the format. A field added here needs its
// counterpart at the same place in ParseResult, or the fields after it are misread. The corners go
// without a count, as both ends walk the same Barcode::Corners.
std::string SerialiseResult(const ReadResult& result) {
    Writer out;
    out.Number(result.Code);
    out.Text(result.Message);
    out.Number(static_cast<int64_t>(result.Barcodes.size()));
    for (const Barcode& b : result.Barcodes) {
        out.Text(b.Bytes);
        out.Text(b.Text);
        out.Number(static_cast<int>(b.Format));
        out.Text(b.Symbology);
        for (const Point& p : b.Corners) {
            out.Number(p.X);
            out.Number(p.Y);
        }
        out.Number(b.Gs1);
        out.Number(b.ReaderProgramming);
        out.Number(static_cast<int64_t>(b.Eci.size()));
        for (const int eci : b.Eci)
            out.Number(eci);
        out.Number(b.SequencePosition);
        out.Number(b.SequenceCount);
        out.Number(b.FileId);
        out.Text(b.Module);
        out.Number(b.Page);
    }
    return out.Take();
}

std::optional<ReadResult> ParseResult(const std::string& bytes) {
    Reader in(bytes);
    ReadResult result;
    int count = 0;
    // The count is bounded before the loop trusts it; a negative one would otherwise pass for an
    // empty list.
    if (!in.Int(result.Code) || !in.Text(result.Message) || !in.Int(count) || count < 0 ||
        count > kMaxBarcodes)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        Barcode b;
        int format = 0, gs1 = 0, programming = 0, eciCount = 0;
        if (!in.Text(b.Bytes) || !in.Text(b.Text) || !in.Int(format) || !in.Text(b.Symbology))
            return std::nullopt;
        for (Point& p : b.Corners)
            if (!in.Int(p.X) || !in.Int(p.Y))
                return std::nullopt;
        // Checked ahead of the resize, so a garbled count can ask for at most 4096 marks.
        if (!in.Int(gs1) || !in.Int(programming) || !in.Int(eciCount) || eciCount < 0 ||
            eciCount > kMaxEci)
            return std::nullopt;
        b.Eci.resize(static_cast<std::size_t>(eciCount));
        for (int& eci : b.Eci)
            if (!in.Int(eci))
                return std::nullopt;
        if (!in.Int(b.SequencePosition) || !in.Int(b.SequenceCount) || !in.Int(b.FileId) ||
            !in.Text(b.Module) || !in.Int(b.Page))
            return std::nullopt;
        // Compared and not cast, so that Format holds one of the two enumerators: a number other
        // than Aztec's becomes DataMatrix.
        b.Format = format == static_cast<int>(BarcodeFormat::Aztec) ? BarcodeFormat::Aztec
                                                                    : BarcodeFormat::DataMatrix;
        b.Gs1 = gs1 != 0;
        b.ReaderProgramming = programming != 0;
        result.Barcodes.push_back(std::move(b));
    }
    // Bytes left over mean that the two ends disagree on the layout, so the fields already read
    // are discarded as well.
    if (!in.AtEnd())
        return std::nullopt;
    return result;
}

} // namespace tavlin::api::detail
