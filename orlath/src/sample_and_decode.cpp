// Reading the modules through the grid and decoding them as an ECC200 symbol.
#include <memory>

#include "coders_corrector.h"
#include "ecc200.h"
#include "recognition.h"

namespace orlath {
namespace {

constexpr double kDarkShare = 0.5; // a cell darker than this is a dark module

// The symbol matrix from the grid, which covers every module but the top timing row and the
// right timing column. Those two are drawn as ISO/IEC 16022 lays them out (dark at even
// columns of the top row, at odd rows of the right column); the decoder does not read them.
void FillSymbol(RECOGNITION& record, const bool* cells) {
    const int columns = record.columns, rows = record.rows;
    record.symbol.assign(static_cast<size_t>(columns) * rows, 0);
    auto at = [&](int row, int column) -> unsigned char& {
        return record.symbol[static_cast<size_t>(row) * columns + column];
    };
    for (int k = 0; k < columns; ++k)
        at(0, k) = k % 2 == 0 ? 1 : 0;
    for (int j = 0; j < rows; ++j)
        at(j, columns - 1) = j % 2;
    for (int j = 1; j < rows; ++j)
        for (int k = 0; k < columns - 1; ++k)
            at(j, k) = cells[static_cast<size_t>(j - 1) * (columns - 1) + k] ? 1 : 0;
}

} // namespace

int SampleModules(RECOGNITION& record) {
    const int gridColumns = record.columns - 1, gridRows = record.rows - 1;
    lisomat::GRID grid(gridColumns, gridRows);
    lisomat::FOUR_FIG_Pd quad;
    quad.P1 = record.cornerB; // outline runs P1 -> P3 -> P2 -> P4: B, D, A, C
    quad.P2 = record.cornerA;
    quad.P3 = record.cornerD;
    quad.P4 = record.cornerC;
    // Column widths along B-D and, scaled, C-A; row widths along D-A and, scaled, B-C.
    grid.CreateGrid(quad, record.widthsA, record.widthsB, record.scaledWidthsB,
                    record.scaledWidthsA, nullptr);
    if (grid.RecogCells(record.picture) != 0)
        return kGridFailed;
    const auto cells = std::make_unique<bool[]>(static_cast<size_t>(gridColumns) * gridRows);
    grid.ReturnGrid(kDarkShare, cells[0]);
    FillSymbol(record, cells.get());
    return kContinue;
}

int DecodeModules(RECOGNITION& record) {
    const auto result = std::make_unique<ecc200::DECODE_RESULT>(ecc200::DecodeSymbolMatrix(
        record.columns, record.rows, record.symbol, CorrectBlockWithCoders));
    switch (result->Status) {
    case ecc200::kDecoded:
        record.text.assign(result->Text, static_cast<size_t>(result->Length));
        record.facts = result->Facts;
        return kDecoded;
    case ecc200::kUncorrectable:
        return kUncorrectable;
    default:
        return kDecodingFailed;
    }
}

} // namespace orlath
