// SPDX-License-Identifier: Apache-2.0
// Every front end writes a symbol the same way: the command line, the library's C++ and C
// calls and the window with tessel active give the same module matrix for each case of the
// shared table, or refuse it naming the same element (the window, whose Encode returns a code
// only, says that it cannot). Python runs the same table in its own tests.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "gui/gui_support.h"
#include "lisomat.h"
#include "tavlin_api/tavlin.h"
#include "tavlin_api/tavlin_c.h"
#include "test_support/run_program.h"

using namespace tavlin;
using namespace tavlin_test;

namespace {

struct WriteCase {
    std::string Name;
    std::string Symbology; // "DataMatrix" or "Aztec"
    std::string Mode;
    std::string Size; // "auto" or "RxC"
    bool Gs1 = false;
    std::string Text;
    std::string Refused; // words naming the cause; empty: written
};

// One front end's answer: a matrix, row 0 at the top, or a refusal.
struct Written {
    bool Ok = false;
    std::string Message;
    int Rows = 0;
    int Columns = 0;
    std::vector<uint8_t> Modules;
};

std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\x") == 0 && i + 4 <= text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::vector<WriteCase> Cases() {
    std::ifstream in(fs::path(TAVLIN_SOURCE_DIR) / "test_support/data/writing_front_ends.tsv");
    std::vector<WriteCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        fields.resize(7);
        cases.push_back({fields[0], fields[1], fields[2], fields[3], fields[4] == "1",
                         Unescaped(fields[5]), fields[6]});
    }
    return cases;
}

std::pair<int, int> SizeOf(const WriteCase& c) {
    const size_t x = c.Size.find('x');
    if (x == std::string::npos)
        return {0, 0};
    return {std::stoi(c.Size.substr(0, x)), std::stoi(c.Size.substr(x + 1))};
}

// The modules of a picture drawn at one pixel a module inside a quiet zone of quiet modules.
Written FromPicture(const Picture24& picture, int quiet) {
    Written written;
    written.Ok = true;
    written.Rows = picture.Height - 2 * quiet;
    written.Columns = picture.Width - 2 * quiet;
    for (int row = 0; row < written.Rows; ++row)
        for (int column = 0; column < written.Columns; ++column) // bottom row first
            written.Modules.push_back(
                picture.Pixel(column + quiet, picture.Height - 1 - row - quiet)[0] < 128);
    return written;
}

Written ByCommandLine(const WriteCase& c, const TempDir& dir) {
    const std::string png = (dir.Path() / "cli.png").string();
    fs::remove(png);
    std::vector<std::string> args{fs::path(TAVLIN_BIN_DIR) / "tavlin-cli",
                                  "encode",
                                  "--symbology",
                                  c.Symbology,
                                  "--module-size",
                                  "1",
                                  "--quiet-zone",
                                  "0",
                                  "-o",
                                  png};
    if (c.Symbology == "DataMatrix")
        args.insert(args.end(), {"--mode", c.Mode, "--size", c.Size});
    if (c.Gs1)
        args.push_back("--gs1");
    args.insert(args.end(), {"--", c.Text});
    const test_support::RunResult run = test_support::RunProgram(args);
    if (run.Status != 0)
        return {false, run.Err, 0, 0, {}};
    lisomat::HBITMAP bitmap = lisomat::LoadPictureFile(png.c_str());
    if (bitmap == nullptr)
        return {false, "the command line's PNG does not load", 0, 0, {}};
    const Picture24 picture = Picture24::FromBitmap(*bitmap);
    lisomat::DeletePictureFile(bitmap);
    return FromPicture(picture, 0);
}

Written ByCpp(const WriteCase& c) {
    api::WriteOptions options;
    options.Format =
        c.Symbology == "Aztec" ? api::BarcodeFormat::Aztec : api::BarcodeFormat::DataMatrix;
    options.Mode = c.Mode == "c40" ? api::WriteMode::C40 : api::WriteMode::Smallest;
    std::tie(options.Rows, options.Columns) = SizeOf(c);
    options.Gs1 = c.Gs1;
    const api::WriteResult result = api::WriteMatrix(c.Text, options);
    return {result.Code == api::kOk, result.Message, result.Rows, result.Columns, result.Modules};
}

Written ByC(const WriteCase& c) {
    tvl_write_options options = tvl_default_write_options();
    options.format = c.Symbology == "Aztec" ? TVL_AZTEC : TVL_DATA_MATRIX;
    options.mode = c.Mode == "c40" ? TVL_MODE_C40 : TVL_MODE_SMALLEST;
    std::tie(options.rows, options.columns) = SizeOf(c);
    options.gs1 = c.Gs1 ? 1 : 0;
    tvl_matrix* matrix = tvl_write_matrix(c.Text.data(), c.Text.size(), &options);
    if (matrix == nullptr)
        return {false, "no answer", 0, 0, {}};
    Written written{matrix->code == TVL_OK, matrix->message, matrix->rows, matrix->columns, {}};
    if (written.Ok)
        written.Modules.assign(
            matrix->modules, matrix->modules + static_cast<size_t>(matrix->rows) * matrix->columns);
    tvl_free_matrix(matrix);
    return written;
}

// The entry whose first word is entry, in any letter case ("8x48" is listed as "8x48 DMRE").
void Choose(TForm1& form, const char* list, const QString& entry) {
    QComboBox* box = Child<QComboBox>(&form, list);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).section(QLatin1Char(' '), 0, 0).compare(entry, Qt::CaseInsensitive) ==
            0) {
            box->setCurrentIndex(i);
            return;
        }
    }
    FAIL() << list << " lists no " << entry.toStdString();
}

// The window at one pixel a module, with its one-module quiet zone.
Written ByWindow(TForm1& form, const WriteCase& c) {
    Choose(form, "ComboBox2", QString::fromStdString(c.Symbology));
    Choose(form, "ComboBox3", c.Gs1 ? QStringLiteral("GS1") : QString::fromStdString(c.Mode));
    Choose(form, "ComboBox4",
           c.Size == "auto" ? QStringLiteral("Auto") : QString::fromStdString(c.Size));
    Child<QPlainTextEdit>(&form, "Memo1")->setPlainText(QString::fromStdString(c.Text));
    Child<QToolButton>(&form, "SpeedButton3")->click();
    if (form.StatusText() != QStringLiteral("The symbol was drawn"))
        return {false, form.StatusText().toStdString(), 0, 0, {}};
    return FromPicture(form.RightImage()->Picture(), 1);
}

bool SameMatrix(const Written& a, const Written& b) {
    return a.Rows == b.Rows && a.Columns == b.Columns && a.Modules == b.Modules;
}

class WritingFrontEnds : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        if (!fs::exists(WorkingModule("tessel")))
            GTEST_SKIP() << "tessel is not built";
    }
};

TEST_F(WritingFrontEnds, SameMatricesAndSameRefusals) {
    const std::vector<WriteCase> cases = Cases();
    ASSERT_GE(cases.size(), 10u);
    WorkFolder work({{"tessel.so", WorkingModule("tessel")}}, Config(0));
    MessageRecorder boxes;
    TForm1 form(work.Str());
    form.show();
    form.CurrentSettings().Cells = 1;
    TempDir dir;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Written cli = ByCommandLine(c, dir);
        const Written others[] = {ByCpp(c), ByC(c), ByWindow(form, c)};
        const char* const names[] = {"C++", "C", "window"};
        if (c.Refused.empty()) {
            ASSERT_TRUE(cli.Ok) << cli.Message;
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(others[i].Ok) << names[i] << ": " << others[i].Message;
                EXPECT_TRUE(SameMatrix(cli, others[i])) << names[i];
            }
            continue;
        }
        EXPECT_FALSE(cli.Ok);
        EXPECT_NE(cli.Message.find(c.Refused), std::string::npos) << cli.Message;
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(others[i].Ok) << names[i];
            EXPECT_NE(others[i].Message.find(c.Refused), std::string::npos)
                << names[i] << ": " << others[i].Message;
        }
        EXPECT_FALSE(others[2].Ok) << "window";
        EXPECT_EQ(others[2].Message, "The text cannot be encoded");
    }
}

// Texts beyond ISO/IEC 8859-1 go under ECI 26, which an independent reader reports.
TEST_F(WritingFrontEnds, TextBeyondLatin1ReadByAnIndependentReaderWithItsEci) {
    if (!test_support::ToolAvailable("/usr/bin/ZXingReader"))
        GTEST_SKIP() << "ZXingReader not installed";
    TempDir dir;
    for (const WriteCase& c : Cases()) {
        if (!c.Refused.empty() || c.Gs1 || c.Text.find("\xD0\x9F") == std::string::npos)
            continue; // only the cases with Cyrillic (and CJK) text
        SCOPED_TRACE(c.Name);
        const std::string png = (dir.Path() / "eci.png").string();
        const test_support::RunResult run =
            test_support::RunProgram({fs::path(TAVLIN_BIN_DIR) / "tavlin-cli", "encode",
                                      "--symbology", c.Symbology, "-o", png, "--", c.Text});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string out = test_support::RunProgram({"/usr/bin/ZXingReader", png}).Out;
        EXPECT_NE(out.find("Text:       \"" + c.Text + "\""), std::string::npos) << out;
        EXPECT_NE(out.find("HasECI:     true"), std::string::npos) << out;
    }
}

} // namespace
