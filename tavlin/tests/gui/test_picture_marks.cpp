// SPDX-License-Identifier: Apache-2.0
// Several symbols of one picture: outlined and numbered on the picture, their texts numbered
// alike; and where the numbers go.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QToolButton>
#include <dlfcn.h>

#include "gui/gui_support.h"
#include "picture_marks.h"
#include "tavlin/matrix_encoding.h"
#include "tavlin/symbol_render.h"

using namespace tavlin;
using namespace tavlin_test;

namespace {

bool ModuleExports(const fs::path& module, std::initializer_list<const char*> names) {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    const bool found = std::all_of(names.begin(), names.end(), [&](const char* name) {
        return dlsym(handle, name) != nullptr;
    });
    dlclose(handle);
    return found;
}

// A symbol drawn by the active module's writer, four pixels a module.
Picture24 WrittenSymbol(const ModuleTable& modules, int symbology, const std::string& text) {
    ENCODE_OPTIONS options{};
    options.Symbology = symbology;
    options.Mode = -1;
    options.Eci = -1;
    options.Rune = -1;
    const MatrixEncodeReport report = RunMatrixEncoding(modules, text, options);
    EXPECT_EQ(report.Result, contract::kSuccess) << report.Message;
    return report.Result == contract::kSuccess ? RenderSymbol(report.Grid, {4, 0, 0}) : Picture24{};
}

// Copies symbol into scene with its top left at (left, top) of the file.
void Place(Picture24& scene, const Picture24& symbol, int left, int top) {
    for (int y = 0; y < symbol.Height; ++y) // both hold their bottom row first
        std::copy_n(symbol.Pixel(0, y), 3 * symbol.Width,
                    scene.Pixel(left, scene.Height - top - symbol.Height + y));
}

bool Reddish(const Picture24& picture, QPointF fileCorner) {
    const int x = static_cast<int>(fileCorner.x()), y = static_cast<int>(fileCorner.y());
    const unsigned char* pixel = picture.Pixel(x, picture.Height - 1 - y);
    return pixel[2] > 180 && pixel[1] < 80 && pixel[0] < 80;
}

class PictureMarks : public ::testing::Test {
  protected:
    void SetUp() override { EnsureApp(); }
    MessageRecorder boxes;
};

TEST_F(PictureMarks, SeveralSymbolsAreNumberedOnThePictureAndInTheText) {
    const fs::path tessel = WorkingModule("tessel");
    if (!ModuleExports(tessel, {"RecognizeAll", "EncodeMatrix"}))
        GTEST_SKIP() << "tessel is not built";
    WorkFolder work({{"a_reader.so", TestModule("fake_reader")}, {"tessel.so", tessel}}, Config(1));
    TForm1 form(work.Str());
    form.show();
    const Picture24 matrix = WrittenSymbol(form.Modules(), contract::kSymbologyDataMatrix, "left");
    const Picture24 aztec = WrittenSymbol(form.Modules(), contract::kSymbologyAztec, "right\nA");
    ASSERT_FALSE(matrix.Empty() || aztec.Empty());
    // Side by side, the Aztec symbol lower, in a picture larger than the size limits allow:
    // this reading takes the picture as loaded.
    form.CurrentSettings().MaxCodeX = 100;
    Picture24 scene = Picture24::Blank(480, 260);
    Place(scene, matrix, 40, 30);
    Place(scene, aztec, 260, 90);
    ASSERT_TRUE(form.OpenImage(ToQImage(scene), QStringLiteral("scene")));
    auto* memo = Child<QPlainTextEdit>(&form, "Memo1");
    const auto recognize = [&] { Child<QToolButton>(&form, "SpeedButton1")->click(); };

    recognize();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("1. left\n2. right\nA"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Symbols read: 2"));
    const std::vector<PictureMark>& marks = form.RightImage()->Marks();
    ASSERT_EQ(marks.size(), 2u);
    const QRectF placed[] = {QRectF(40, 30, matrix.Width, matrix.Height),
                             QRectF(260, 90, aztec.Width, aztec.Height)};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(marks[i].Label, QString::number(i + 1));
        const QRectF box = marks[i].Outline.boundingRect();
        EXPECT_NEAR(box.left(), placed[i].left(), 3) << i;
        EXPECT_NEAR(box.top(), placed[i].top(), 3) << i;
        EXPECT_NEAR(box.right(), placed[i].right(), 3) << i;
        EXPECT_NEAR(box.bottom(), placed[i].bottom(), 3) << i;
    }
    // A saved picture shows both outlines; the opened picture is left as it was.
    const Picture24 saved = form.RightImage()->MarkedPicture();
    for (const PictureMark& mark : marks)
        EXPECT_TRUE(Reddish(saved, (mark.Outline[0] + mark.Outline[1]) / 2));
    EXPECT_FALSE(
        Reddish(form.RightImage()->Picture(), (marks[0].Outline[0] + marks[0].Outline[1]) / 2));
    EXPECT_EQ(form.LeftImage()->Picture().Bits, scene.Bits);

    // One symbol alone reads as a single reading does: no numbers.
    Picture24 single = Picture24::Blank(200, 200);
    Place(single, aztec, 50, 50);
    ASSERT_TRUE(form.OpenImage(ToQImage(single), QStringLiteral("single")));
    recognize();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("right\nA"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("The symbol was read"));
    ASSERT_EQ(form.RightImage()->Marks().size(), 1u);
    EXPECT_TRUE(form.RightImage()->Marks()[0].Label.isEmpty());

    // Nothing read: the module's message, no marks, and the text box emptied.
    ASSERT_TRUE(form.OpenImage(ToQImage(Picture24::Blank(120, 80)), QStringLiteral("blank")));
    memo->setPlainText(QStringLiteral("typed"));
    recognize();
    EXPECT_EQ(form.StatusText(), QStringLiteral("No symbol found (tessel.so). Other modules to try "
                                                "(Settings, Activate): a_reader.so"));
    EXPECT_TRUE(form.RightImage()->Marks().empty());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(boxes.Boxes.empty());
}

// Reading every symbol runs in a child process: a module that crashes costs that reading only.
TEST_F(PictureMarks, ACrashWhileReadingEverySymbolCostsOnlyThatReading) {
    WorkFolder work({{"all_reader.so", TestModule("all_reader")}}, Config(0));
    TForm1 form(work.Str());
    const auto recognize = [&](int width, int height) {
        ASSERT_TRUE(form.OpenImage(ToQImage(Picture24::Blank(width, height)), QString()));
        Child<QToolButton>(&form, "SpeedButton1")->click();
    };
    recognize(30, 1); // the stand-in crashes on pictures one pixel high
    EXPECT_EQ(form.StatusText(), QStringLiteral("The module failed unexpectedly (all_reader.so)"));
    EXPECT_TRUE(form.RightImage()->Marks().empty());
    recognize(200, 100);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Symbols read: 2"));
    EXPECT_TRUE(Child<QPlainTextEdit>(&form, "Memo1")->toPlainText().startsWith("1. fir"));
    EXPECT_EQ(form.RightImage()->Marks().size(), 2u);
}

// Numbers sit beside their symbols, inside what can be seen, clear of each other and of the
// other symbols. Labels are 10 x 12, 4 away from their outlines.
TEST_F(PictureMarks, LabelsStayVisibleAndApart) {
    const auto square = [](double left, double top, double side) {
        return QPolygonF(QRectF(left, top, side, side)).mid(0, 4);
    };
    const QSizeF label(10, 12);
    const struct {
        const char* fault;
        std::vector<QPolygonF> outlines;
        QRectF bounds;
        std::vector<QRectF> expected;
    } cases[] = {
        {"above the symbol, at its left edge",
         {square(50, 50, 30)},
         {0, 0, 200, 200},
         {{50, 34, 10, 12}}},
        {"clipped above a symbol at the top edge",
         {square(50, 5, 30)},
         {0, 0, 200, 200},
         {{36, 5, 10, 12}}},
        {"clipped in the top left corner", {square(2, 5, 30)}, {0, 0, 200, 200}, {{2, 39, 10, 12}}},
        {"number over the neighbouring symbol",
         {square(20, 5, 30), square(52, 5, 30)},
         {0, 0, 200, 60},
         {{6, 5, 10, 12}, {52, 39, 10, 12}}},
        {"two numbers on one spot",
         {square(20, 20, 30), square(20, 20, 30)},
         {0, 0, 200, 200},
         {{20, 4, 10, 12}, {6, 20, 10, 12}}},
        {"far from a turned symbol, at its bounding box's corner",
         {QPolygonF({{50, 60}, {80, 50}, {90, 80}, {60, 90}})},
         {0, 0, 200, 200},
         {{36, 60, 10, 12}}},
        {"a symbol out of sight pinned to the edge",
         {square(300, 300, 30)},
         {0, 0, 200, 200},
         {{}}},
        {"no room anywhere: still inside", {square(0, 0, 12)}, {0, 0, 12, 12}, {{0, 0, 10, 12}}},
    };
    for (const auto& c : cases) {
        const std::vector<QSizeF> sizes(c.outlines.size(), label);
        EXPECT_EQ(PlaceLabels(c.outlines, sizes, c.bounds, 4), c.expected) << c.fault;
    }
    // An outline without a number gets no place.
    EXPECT_EQ(PlaceLabels({square(50, 50, 30)}, {QSizeF()}, {0, 0, 200, 200}, 4),
              std::vector<QRectF>{QRectF()});
}

} // namespace
