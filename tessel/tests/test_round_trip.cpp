// SPDX-License-Identifier: Apache-2.0
// Our writer's symbols read back by our reader: random texts in random shapes, written and
// drawn as `tavlin-cli encode` does (the core's WriteSymbolMatrix and WriteSymbolFile, default
// options but for the module size and the quiet zone) and read as `tavlin-cli recognize` does
// (the picture file loaded gray, the module's RecognizeAll through the core). Every case must
// come back exactly: the same bytes under the same ECI, the same text shown.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lisomat.h"
#include "tavlin/module_table.h"
#include "tavlin/reading_output.h"
#include "tavlin/recognize_all.h"
#include "tavlin/symbol_render.h"
#include "tavlin/symbol_writing.h"
#include "test_support/temp_folder.h"
#include "write_symbol.h"

namespace {

using symbol_writer::AztecForm;
using symbol_writer::Symbology;

// Far fewer cases under the sanitizers, where each reading costs ten times as much.
constexpr int kCases = TESSEL_HEAVY_TESTS ? 360 : 48;

// Module sizes of 2 to 12 pixels, around the writer's default of 8. One pixel is left out:
// neither the writer's default nor its promise to be read back by the common readers reaches
// it (none of them reads a symbol of one-pixel modules), and a side traced to within a pixel
// cannot tell a finder's solid edge from a timing pattern's dotted one.
constexpr int kModulePixelsMin = 2, kModulePixelsMax = 12;

enum class TextKind { Ascii, Digits, Latin1, Unicode };

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A UTF-8 text of length characters: printable ASCII, digits (the writer's densest scheme),
// ASCII with letters of ISO 8859-1 (written without an ECI), or ASCII with Greek, Cyrillic,
// CJK and emoji (written as UTF-8 under ECI 26).
std::string RandomText(std::mt19937& random, TextKind kind, int length) {
    static const char32_t kWide[] = {0x3B1, 0x3A9, 0x416, 0x44F, 0x20AC, 0x4E2D, 0x6587, 0x1F600};
    std::string text;
    for (int i = 0; i < length; ++i) {
        const unsigned pick = random() % 4;
        if (kind == TextKind::Digits)
            AppendUtf8(text, U'0' + random() % 10);
        else if (kind == TextKind::Latin1 && pick == 0)
            AppendUtf8(text, 0xA0 + random() % 0x60);
        else if (kind == TextKind::Unicode && pick == 0)
            AppendUtf8(text, kWide[random() % std::size(kWide)]);
        else
            AppendUtf8(text, U' ' + random() % 95);
    }
    return text;
}

struct Shape {
    const char* name;
    Symbology code;
    int rows, columns; // Data Matrix: 0 x 0 for the smallest square that holds the text
    AztecForm form;
};

// Squares, rectangles and DMRE rectangles of Data Matrix; Aztec compact and full-range.
const Shape kShapes[] = {
    {"dm-smallest", Symbology::DataMatrix, 0, 0, AztecForm::Either},
    {"dm-12x12", Symbology::DataMatrix, 12, 12, AztecForm::Either},
    {"dm-22x22", Symbology::DataMatrix, 22, 22, AztecForm::Either},
    {"dm-8x18", Symbology::DataMatrix, 8, 18, AztecForm::Either},
    {"dm-12x36", Symbology::DataMatrix, 12, 36, AztecForm::Either},
    {"dm-16x48", Symbology::DataMatrix, 16, 48, AztecForm::Either},
    {"dmre-8x64", Symbology::DataMatrix, 8, 64, AztecForm::Either},
    {"dmre-20x44", Symbology::DataMatrix, 20, 44, AztecForm::Either},
    {"dmre-26x40", Symbology::DataMatrix, 26, 40, AztecForm::Either},
    {"aztec-compact", Symbology::Aztec, 0, 0, AztecForm::Compact},
    {"aztec-full", Symbology::Aztec, 0, 0, AztecForm::FullRange},
};

struct RoundTrip : testing::Test {
    static void SetUpTestSuite() {
        modules = new tavlin::ModuleTable;
        modules->Discover(TAVLIN_BIN_DIR, -1);
        for (int i = 0; i < modules->ModuleCount; ++i)
            if (tavlin::ModuleStem(modules->ModuleNames[i]) == "tessel")
                tessel = i;
    }
    static void TearDownTestSuite() {
        delete modules;
        modules = nullptr;
    }
    static tavlin::ModuleTable* modules;
    static int tessel;
};
tavlin::ModuleTable* RoundTrip::modules = nullptr;
int RoundTrip::tessel = -1;

// The symbol of the text in the shape, or none when the text does not fit it.
std::optional<tavlin::ModuleGrid> Write(const tavlin::ModuleTable& modules, int module,
                                        const std::string& text, const Shape& shape) {
    symbol_writer::WriteRequest request;
    request.Data = text;
    request.Shape.Code = shape.code;
    request.Shape.Rows = shape.rows;
    request.Shape.Columns = shape.columns;
    request.Shape.Form = shape.form;
    tavlin::SymbolWriting written = tavlin::WriteSymbolMatrix(modules, module, request);
    if (written.Status == tavlin::SymbolWriteStatus::Written)
        return std::move(written.Grid);
    EXPECT_EQ(written.Status, tavlin::SymbolWriteStatus::NotWritten) << written.Message;
    return std::nullopt;
}

// The picture file as the command line loads it: gray, top row first.
struct GrayFile {
    std::vector<uint8_t> levels;
    int width = 0, height = 0;
};
GrayFile LoadGray(const std::string& path) {
    int pages = 0;
    lisomat::IMG gray = lisomat::LoadGrayPicturePage(path.c_str(), 0, &pages);
    GrayFile file;
    if (gray.Valid == 1 && gray.Data != nullptr) {
        file.levels = tavlin::GrayTopDown(gray);
        file.width = gray.Width;
        file.height = gray.Height;
    }
    lisomat::DeleteImg(gray);
    return file;
}

// The symbol drawn into a PNG file and read back from it; empty when it came back exactly
// (one symbol, the bytes and the ECI written, the text shown as given), else what went wrong.
std::string ReadBack(const tavlin::ModuleTable& modules, int module, const std::string& png,
                     const std::string& text, const tavlin::ModuleGrid& grid,
                     const tavlin::RenderOptions& render) {
    const std::string error =
        tavlin::WriteSymbolFile(png, tavlin::SymbolFileFormat::Png, grid, render);
    if (!error.empty())
        return "not drawn: " + error;
    const GrayFile gray = LoadGray(png);
    if (gray.width == 0)
        return "drawn picture not loaded";
    const GRAY_PICTURE view{gray.levels.data(), gray.width, gray.height, gray.width};
    const tavlin::AllSymbolsReport report =
        tavlin::RecognizeAllSymbols(modules, module, view, "en", 0, 0, 0);
    if (report.Result != 0 || report.Symbols.size() != 1)
        return "result " + std::to_string(report.Result) + ", " +
               std::to_string(report.Symbols.size()) + " symbols";
    const tavlin::FoundSymbol& found = report.Symbols[0];
    symbol_writer::WriteRequest asked;
    asked.Data = text;
    const symbol_writer::SymbolData written = symbol_writer::PrepareData(asked).Data;
    const int eci = found.Info.EciCount > 0 ? found.Info.Eci[0] : -1;
    if (found.Text != written.Bytes || eci != written.Eci)
        return "read the bytes \"" + found.Text + "\" under ECI " + std::to_string(eci);
    if (const std::string shown = tavlin::DisplayText(found.Text, &found.Info); shown != text)
        return "shown as \"" + shown + "\"";
    return {};
}

std::string Describe(const tavlin::ModuleGrid& grid, const tavlin::RenderOptions& render,
                     const std::string& text) {
    return std::to_string(grid.Rows) + "x" + std::to_string(grid.Columns) + ", " +
           std::to_string(render.ModulePixels) + " px, quiet zone " +
           std::to_string(render.QuietZone) + ", text \"" + text + "\"";
}

TEST_F(RoundTrip, RandomTextsInEveryShapeAndModuleSizeReadBackExactly) {
    ASSERT_GE(tessel, 0) << "no tessel module in " << TAVLIN_BIN_DIR << "/dll";
    const test_support::TempFolder folder("tessel-round-trip");
    const std::string png = folder / "symbol.png";
    std::mt19937 random(20261218);
    for (int i = 0; i < kCases; ++i) {
        const Shape& shape = kShapes[random() % std::size(kShapes)];
        const auto kind = static_cast<TextKind>(random() % 4);
        // A third of the texts fill the smallest symbols, whose finder stands alone and is
        // the hardest to tell from the data around it; a few fill larger ones.
        const unsigned span = random() % 12;
        int length = static_cast<int>(span < 4   ? 1 + random() % 3
                                      : span < 9 ? 4 + random() % 13
                                                 : 20 + random() % 60);
        tavlin::RenderOptions render;
        render.ModulePixels =
            kModulePixelsMin +
            static_cast<int>(random() % (kModulePixelsMax - kModulePixelsMin + 1));
        render.QuietZone = 1 + static_cast<int>(random() % 4);
        // A text too long for a fixed size is halved until it fits.
        std::string text;
        std::optional<tavlin::ModuleGrid> grid;
        for (; length > 0 && !grid; length /= 2) {
            text = RandomText(random, kind, length);
            grid = Write(*modules, tessel, text, shape);
        }
        if (!grid)
            continue; // not even one such character fits the size
        EXPECT_EQ(ReadBack(*modules, tessel, png, text, *grid, render), "")
            << "case " << i << ": " << shape.name << " " << Describe(*grid, render, text);
    }
}

// Smallest symbols drawn with large modules whose finder, apart from the rest of the symbol,
// was once taken for an L with a one-module leg: the outer corner of its end module counted
// as a corner of the outline.
TEST_F(RoundTrip, LoneFindersOfLargeModules) {
    ASSERT_GE(tessel, 0);
    const test_support::TempFolder folder("tessel-round-trip");
    const std::string png = folder / "symbol.png";
    for (const char* text : {"/W5", "!J", "#?", "%E", "+L", "4R", "=H"}) {
        const auto grid = Write(*modules, tessel, text, kShapes[0]);
        ASSERT_TRUE(grid.has_value());
        for (const int pixels : {6, 8, 12})
            for (const int quietZone : {1, 4}) {
                const tavlin::RenderOptions render{pixels, quietZone, 0, 0};
                EXPECT_EQ(ReadBack(*modules, tessel, png, text, *grid, render), "")
                    << Describe(*grid, render, text);
            }
    }
}

} // namespace
