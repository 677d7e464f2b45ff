// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <dlfcn.h>
#include <sys/stat.h>

#include "gui/gui_support.h"
#include "tavlin/bitmap_file.h"

using namespace tavlin;
using namespace tavlin_test;

namespace {

// Drives the main window through its buttons, a menu action and sent events, and checks what comes
// back in the text box, the status line, the pictures and the recorded message boxes. A typical
// test lays out a work folder with modules and a settings file, creates the form on it, opens a
// generated picture and clicks. The folder is declared before the form, so it outlives it. Checks
// follow a click directly, so the window has to finish its work before the click returns.
class FormWorkflows : public ::testing::Test {
  protected:
    // Qt needs an application object before the first widget is made; the tests share one.
    void SetUp() override { EnsureApp(); }

    // A picture file of the given size, white with a square of the ink level, saved as a bitmap.
    static std::string PictureFile(const TempDir& dir, int width, int height,
                                   unsigned char ink = 0) {
        // The square covers a quarter of each side, rounded down: for 64x64 that is columns and
        // rows 16 to 31, so 256 pixels, the black count the first test expects. Rows count from
        // the bottom.
        Picture24 picture = Picture24::Blank(width, height);
        // Three bytes a pixel, all at the same level, which makes the square gray.
        for (int y = height / 4; y < height / 2; ++y)
            std::fill_n(picture.Pixel(width / 4, y), 3 * (width / 4), ink);
        // The level is part of the name, so squares of two levels can lie in one folder, while a
        // second picture of the same level overwrites the first whatever its size.
        const std::string path = (dir.Path() / ("picture" + std::to_string(ink) + ".bmp")).string();
        SaveBitmapFile(path, picture);
        return path;
    }

    // Finds the button by its object name, so a name the form does not have gives a null pointer
    // here. Qt ignores click() on a disabled button, in which case the checks see the state from
    // before.
    static void Click(TForm1& form, const char* button) {
        Child<QToolButton>(&form, button)->click();
    }

    static QString MemoText(TForm1& form) {
        return Child<QPlainTextEdit>(&form, "Memo1")->toPlainText();
    }

    // Made anew for each test, so the list starts empty. It is destroyed after the test body, so a
    // form local to the test is gone before the modal box comes back; a modal box would halt the
    // run waiting for a user.
    MessageRecorder boxes;
};

// Lets a test skip or pass over a module that is not built: a file that cannot be loaded counts as
// lacking the function. RTLD_NOW resolves all function references on loading, so a module with an
// unresolved one fails here and not at a later call.
bool ModuleExports(const fs::path& module, const char* name) {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    // Looked up before dlclose, after which the handle may no longer be used.
    const bool found = dlsym(handle, name) != nullptr;
    dlclose(handle);
    return found;
}

} // namespace

// Walks the main path twice, with a black square and with a gray one, and checks that an ordinary
// reading raises no message box.
TEST_F(FormWorkflows, OpenRecognizeAndSave) {
    WorkFolder work({{"reader.so", TestModule("fake_reader")}}, Config(0));
    TForm1 form(work.Str());
    form.show();
    Click(form, "SpeedButton1"); // no picture yet: nothing happens
    EXPECT_EQ(form.StatusText(), QStringLiteral("Ready"));

    TempDir pictures;
    const std::string path = PictureFile(pictures, 64, 64);
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(path)));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Picture loaded: ") + QString::fromStdString(path));

    Click(form, "SpeedButton1");
    // The region runs from 0 to 63 with both ends counted, the whole picture, and 256 is the 16 by
    // 16 square.
    EXPECT_EQ(MemoText(form), QStringLiteral("64x64 gray=1 roi=0,0,63,63 black=256"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("The symbol was read"));
    ASSERT_TRUE(form.RightImage()->HasPicture());
    // Bytes lie in the order blue, green, red, so index 2 is red and index 0 blue.
    const unsigned char* corner = form.RightImage()->Picture().Pixel(10, 30);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(corner[0], 0); // red outline

    // The threshold level follows the track bar: a square of gray 100 is black at 123, white
    // at 3.
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(pictures, 64, 64, 100))));
    Click(form, "SpeedButton1");
    EXPECT_TRUE(MemoText(form).endsWith(QStringLiteral("black=256")));
    // The picture is not opened again: the second click must apply the new level to the picture as
    // loaded, and the count drops from 256 to 0.
    Child<QSlider>(&form, "TrackBar1")->setValue(0);
    Click(form, "SpeedButton1");
    EXPECT_TRUE(MemoText(form).endsWith(QStringLiteral("black=0")));

    EXPECT_TRUE(boxes.Boxes.empty());
}

// Saving writes the format the name asks for, else the chosen filter's, and says where.
TEST_F(FormWorkflows, SavingWritesPngOrBmpAndSaysWhere) {
    WorkFolder work({{"reader.so", TestModule("fake_reader")}}, Config(0));
    TForm1 form(work.Str());
    TempDir dir;
    // Nothing has been read or drawn yet, so there is no right picture to save. This refusal must
    // raise no box, as the count of one at the end of the test includes it.
    EXPECT_FALSE(form.SaveRightPicture(QString::fromStdString((dir.Path() / "x.png").string())));
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(dir, 40, 30))));
    Click(form, "SpeedButton1");
    const struct {
        const char* name;
        const char* filter;
        const char* written;
        const char* format; // as Qt's reader names it
    } cases[] = {
        {"x.png", "BMP (*.bmp)", "x.png", "png"}, // the name wins over the filter
        {"y.BMP", "", "y.BMP", "bmp"},
        {"z", "BMP (*.bmp)", "z.bmp", "bmp"},
        {"w", "PNG (*.png)", "w.png", "png"},
        {"v", "", "v.png", "png"}, // no filter: the first offered
        {"u.bmp.png", "", "u.bmp.png", "png"},
    };
    for (const auto& c : cases) {
        const fs::path chosen = dir.Path() / c.name;
        ASSERT_TRUE(form.SaveRightPicture(QString::fromStdString(chosen.string()),
                                          QString::fromLatin1(c.filter)))
            << c.name;
        const QString written = QString::fromStdString((dir.Path() / c.written).string());
        EXPECT_EQ(form.StatusText(), QStringLiteral("Picture saved: ") + written) << c.name;
        // The reader looks at the contents, so a bitmap written under a .png name would be
        // reported as bmp and fail the check.
        QImageReader reader(written);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(40, 30)) << c.name;
        EXPECT_EQ(qRed(image.pixel(10, 10)), 255) << c.name; // the red outline's corner
    }
    // The chosen filter must not add a second ending to a name that already has one, nor its own
    // ending twice.
    EXPECT_FALSE(fs::exists(dir.Path() / "x.png.bmp"));
    EXPECT_FALSE(fs::exists(dir.Path() / "z.bmp.bmp"));

    // The folders in this path do not exist, so the write itself fails; unlike the refusal at the
    // start, this one is told in a box that names the file.
    const QString nowhere = QString::fromStdString((dir.Path() / "no" / "such" / "a.png").string());
    EXPECT_FALSE(form.SaveRightPicture(nowhere));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("The picture cannot be saved: ") + nowhere);
}

// What was read from one picture must not stay on screen beside the next, loaded or not; text
// the user typed stays.
TEST_F(FormWorkflows, OpeningAnotherPictureTakesThePreviousResultAway) {
    WorkFolder work({{"reader.so", TestModule("fake_reader")}}, Config(0));
    TForm1 form(work.Str());
    TempDir dir;
    const QString good = QString::fromStdString(PictureFile(dir, 32, 32));
    WriteFile(dir.Path() / "broken.png", "no pixels here");
    const QString broken = QString::fromStdString((dir.Path() / "broken.png").string());
    // Both rounds begin with a successful reading, so there is a result to take away. The second
    // opens the very same file again, which must clear the old result just as a failed load does.
    for (const QString& next : {broken, good}) {
        ASSERT_TRUE(form.OpenPicture(good));
        Click(form, "SpeedButton1");
        ASSERT_FALSE(MemoText(form).isEmpty());
        ASSERT_TRUE(form.RightImage()->HasPicture());
        // The return value is left unchecked because one of the two files cannot be loaded.
        form.OpenPicture(next);
        EXPECT_TRUE(MemoText(form).isEmpty()) << next.toStdString();
        EXPECT_FALSE(form.RightImage()->HasPicture()) << next.toStdString();
    }
    Click(form, "SpeedButton1");
    // The typed text replaces one that was just read, so the form has to notice the edit and may
    // not go by the mere fact that a reading took place.
    Child<QPlainTextEdit>(&form, "Memo1")->setPlainText(QStringLiteral("typed by hand"));
    form.OpenPicture(good);
    EXPECT_EQ(MemoText(form), QStringLiteral("typed by hand"));
}

TEST_F(FormWorkflows, CopyPutsTheTextOnTheClipboard) {
    WorkFolder work({{"reader.so", TestModule("fake_reader")}}, Config(0));
    TForm1 form(work.Str());
    TempDir dir;
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(dir, 16, 16))));
    Click(form, "SpeedButton1");
    // The clipboard belongs to the whole process; clearing it keeps text from elsewhere from
    // passing for this copy.
    QApplication::clipboard()->clear();
    Child<QAction>(&form, "File151")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), MemoText(form));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("16x16")));
    EXPECT_EQ(form.StatusText(), QStringLiteral("The text was copied to the clipboard"));
}

// A symbol of another symbology fails in the active module with a message about finding; the
// status line names the module that tried and the ones that could.
TEST_F(FormWorkflows, FailureNamesTheModuleAndSuggestsTheOthers) {
    // A real module is needed for the message about finding, so the test is skipped where it was
    // not built.
    const fs::path quendil = WorkingModule("quendil");
    if (!ModuleExports(quendil, "Recognize"))
        GTEST_SKIP() << "quendil is not built";
    WorkFolder work({{"a_quendil.so", quendil},
                     {"b_reader.so", TestModule("fake_reader")},
                     {"c_broken.so", TestModule("missing")}},
                    Config(0));
    TForm1 form(work.Str());
    TempDir dir;
    // Ink 255 on a white ground leaves a blank sheet, so there is no symbol for quendil to find.
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(dir, 64, 64, 255))));
    Click(form, "SpeedButton1");
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Error at a finding of a code on the image (a_quendil.so). Other "
                             "modules to try (Settings, Activate): b_reader.so"));
    // The loaded picture stays, so the second module is tried on the same sheet. The suggestion
    // must now turn round and name quendil, and leave out the module that has just failed.
    ASSERT_TRUE(form.Modules().MakeActive(1));
    Click(form, "SpeedButton2"); // the stand-in's Decode fails; quendil also decodes
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Not found (b_reader.so). Other modules to try (Settings, "
                             "Activate): a_quendil.so"));
}

// An active module without a drawing function is a matter of choosing another one, so the answer
// goes to the status line with the modules that can draw, and neither a box nor a picture appears.
TEST_F(FormWorkflows, EncodeWithAModuleThatCannotDrawSaysSo) {
    WorkFolder work(
        {{"a_old.so", TestModule("old_format_reader")}, {"b_reader.so", TestModule("fake_reader")}},
        Config(0));
    TForm1 form(work.Str());
    Child<QPlainTextEdit>(&form, "Memo1")->setPlainText(QStringLiteral("abc"));
    Click(form, "SpeedButton3");
    EXPECT_EQ(form.StatusText(), QStringLiteral("The active module cannot draw symbols. Modules "
                                                "that can (Settings, Activate): b_reader.so"));
    EXPECT_FALSE(form.RightImage()->HasPicture());
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The views keep the picture's proportions; the wheel zooms about the cursor, dragging pans and
// a double click fits the picture again.
TEST_F(FormWorkflows, PictureViewsKeepTheAspectRatioZoomAndPan) {
    PictureView view;
    view.resize(300, 300);
    view.SetPicture(Picture24::Blank(200, 100));
    // The fitted scale is the smaller of 300/200 and 300/100, so 1.5: the picture is 300 by 150
    // and the 150 left over in height are split into 75 above and below.
    EXPECT_EQ(view.PictureRect(), QRectF(0, 75, 300, 150));

    // From the fitted view: 60 / 1.5 = 40 across and (120 - 75) / 1.5 = 30 down.
    const QPointF cursor(60, 120); // over picture pixel (40, 30)
    // A wheel notch is 120 units, so 240 stands for two notches and the factor is applied twice.
    QWheelEvent wheel(cursor, view.mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.25 * 1.25);
    const QRectF zoomed = view.PictureRect();
    EXPECT_DOUBLE_EQ(zoomed.width() / zoomed.height(), 2.0);
    // Turns the cursor's place back into picture pixels. The scale is now 1.5 * 1.5625 = 2.34375,
    // which puts the top left at (-33.75, 49.6875) if pixel (40, 30) is to stay under the cursor.
    const QPointF underCursor = (cursor - zoomed.topLeft()) / (zoomed.width() / 200);
    EXPECT_NEAR(underCursor.x(), 40, 1e-9);
    EXPECT_NEAR(underCursor.y(), 30, 1e-9);

    // The button that caused the event is passed as the left one throughout; the buttons still
    // held differ, and on release there are none.
    const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    mouse(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(130, 90), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(130, 90), Qt::NoButton);
    // The drag went from (100, 100) to (130, 90), and the picture must move by just that
    // difference, with its zoom unchanged.
    EXPECT_EQ(view.PictureRect().topLeft(), zoomed.topLeft() + QPointF(30, -10));

    view.SetPicture(Picture24::Blank(200, 100)); // the same picture read again keeps the view
    EXPECT_EQ(view.PictureRect().topLeft(), zoomed.topLeft() + QPointF(30, -10));
    mouse(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton);
    EXPECT_EQ(view.PictureRect(), QRectF(0, 75, 300, 150));
    // The double click put the zoom back to 1, so a factor of 1000 runs into the upper limit.
    view.ZoomAbout(cursor, 1000);
    EXPECT_DOUBLE_EQ(view.Zoom(), PictureView::kMaxZoom);
    view.SetPicture(Picture24::Blank(50, 100)); // another picture starts fitted
    // Here the height decides: the scale is 3, the picture 150 by 300, with 75 free on either
    // side. The zoom of 64 from before must be gone.
    EXPECT_EQ(view.PictureRect(), QRectF(75, 0, 150, 300));
}

// A reading whose data switch character sets shows each stretch in its own set.
TEST_F(FormWorkflows, TextFollowsTheSymbolsEcis) {
    WorkFolder work({{"reader.so", TestModule("eci_reader")}}, Config(0));
    TForm1 form(work.Str());
    form.show();
    TempDir pictures;
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(pictures, 16, 16))));
    Click(form, "SpeedButton1");
    EXPECT_EQ(MemoText(form), QString::fromUtf8("\xC2\xB6\xD0\x96")); // "¶Ж"
}

// The message box and the status say why a file gave no picture, in the window's language.
TEST_F(FormWorkflows, UnreadablePictureIsReportedWithItsCause) {
    TempDir dir;
    // Neither file has any pixels. The second is built with an explicit length of 33, the 8-byte
    // PNG signature and the 25-byte header chunk, because its zero bytes would otherwise end the
    // string early. The size alone must lead to refusal: 60000 x 60000 is 3600 megapixels, though
    // each side is within its limit.
    WriteFile(dir.Path() / "broken.png", "not a picture at all");
    // A PNG header claiming 60000 x 60000 pixels (8-bit gray), with its checksum.
    WriteFile(dir.Path() / "huge.png",
              std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\0\0\0\0"
                          "\xa5\xb9\x2a\x9e",
                          33));
    // Opening a pipe for reading normally waits until somebody writes to it, so the loader has to
    // look at the kind of file first or this test would hang.
    ASSERT_EQ(mkfifo((dir.Path() / "fifo.png").c_str(), 0600), 0);
    const struct {
        const char* lang;
        const char* file;
        const char* text; // UTF-8
    } cases[] = {
        {"en", "broken.png",
         "The picture cannot be loaded: not a picture in a format that can be read"},
        {"en", "huge.png",
         "The picture cannot be loaded: the picture is too large: 60000 x 60000 pixels, more "
         "than 200 megapixels or 1000000 pixels a side"},
        {"en", "fifo.png", "The picture cannot be loaded: not a regular file"},
        {"ru", "huge.png",
         "Не удалось загрузить изображение: изображение слишком велико: 60000 x 60000 пикселей, "
         "больше 200 мегапикселей или 1000000 пикселей по стороне"},
    };
    for (const auto& c : cases) {
        std::string config = Config(0);
        // Swaps the seven characters of LANG=en for the language of the case; a new folder and
        // form follow, so that the setting is read afresh.
        config.replace(config.find("LANG=en"), 7, std::string("LANG=") + c.lang);
        WorkFolder work({}, config);
        TForm1 form(work.Str());
        // The recorder lives through the whole loop, so it is emptied to count the boxes of this
        // case alone.
        boxes.Boxes.clear();
        EXPECT_FALSE(form.OpenPicture(QString::fromStdString((dir.Path() / c.file).string())));
        ASSERT_EQ(boxes.Boxes.size(), 1u) << c.file;
        EXPECT_EQ(boxes.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.Boxes[0].Text, QString::fromUtf8(c.text)) << c.lang << " " << c.file;
        EXPECT_EQ(form.StatusText(), boxes.Boxes[0].Text);
        EXPECT_FALSE(form.LeftImage()->HasPicture());
    }
}

// The module is one that fails when called, so a call would show up as a message about the module
// in place of the one about size. Both ways of reading have to make the check.
TEST_F(FormWorkflows, TooLargePictureIsRefusedWithoutCallingTheModule) {
    WorkFolder work({{"faulty.so", TestModule("faulty_module")}}, Config(0, "") + "");
    TForm1 form(work.Str());
    // Only the width is over the limit, 64 against 50; the height of 40 is far below 1200. The
    // limit is changed on the finished form and must count from the next click.
    form.CurrentSettings().MaxCodeX = 50;
    TempDir dir;
    // Opening still succeeds, as the limit applies to reading and not to loading.
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(dir, 64, 40))));
    for (const char* button : {"SpeedButton1", "SpeedButton2"}) {
        boxes.Boxes.clear();
        Click(form, button);
        ASSERT_EQ(boxes.Boxes.size(), 1u) << button;
        EXPECT_EQ(boxes.Boxes[0].Text,
                  QStringLiteral("The picture is larger than the settings allow"));
        EXPECT_EQ(form.StatusText(), boxes.Boxes[0].Text);
        EXPECT_FALSE(form.RightImage()->HasPicture());
    }
}

// A fault inside a module has to end as a status message. The form then goes on calling the same
// module, and after a switch reads the same picture with another one.
TEST_F(FormWorkflows, FaultingModuleShowsItsMessageAndTheProgramGoesOn) {
    WorkFolder work(
        {{"a_faulty.so", TestModule("faulty_module")}, {"b_reader.so", TestModule("fake_reader")}},
        Config(0));
    TForm1 form(work.Str());
    form.show();
    TempDir dir;
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(dir, 32, 32))));
    Click(form, "SpeedButton1");
    EXPECT_EQ(form.StatusText().toStdString(),
              "The module failed unexpectedly (a_faulty.so). Other modules to try (Settings, "
              "Activate): b_reader.so");
    EXPECT_TRUE(MemoText(form).isEmpty());
    EXPECT_TRUE(form.RightImage()->HasPicture()); // the prepared picture, without outline
    Click(form, "SpeedButton2");
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("The module failed unexpectedly")));
    // Entry 1 is the working reader; its success shows that the earlier faults left the form and
    // the loaded picture usable.
    ASSERT_TRUE(form.Modules().MakeActive(1));
    Click(form, "SpeedButton1");
    EXPECT_EQ(form.StatusText(), QStringLiteral("The symbol was read"));
}

TEST_F(FormWorkflows, DecodeFailureShowsTheModuleMessage) {
    // The settings are written out in full because Config always sets LANG=en.
    WorkFolder work({{"reader.so", TestModule("fake_reader")}},
                    "LANG=ru\r\nMAXCODEX=900\r\nMAXCODEY=900\r\nWORKDLL=0\r\n");
    TForm1 form(work.Str());
    TempDir dir;
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(dir, 16, 16))));
    Click(form, "SpeedButton2");
    // Language 0, Windows-1251; no other module to suggest.
    EXPECT_EQ(form.StatusText(), QStringLiteral("Не найдено (reader.so)"));
    EXPECT_TRUE(MemoText(form).isEmpty());
}

// With -1 no module is active although one lies in the folder. Reading then ends in a plain
// status, while drawing still names reader.so as one that could be activated.
TEST_F(FormWorkflows, NoActiveModule) {
    WorkFolder work({{"reader.so", TestModule("fake_reader")}}, Config(-1));
    TForm1 form(work.Str());
    TempDir dir;
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString(PictureFile(dir, 16, 16))));
    Click(form, "SpeedButton1");
    EXPECT_EQ(form.StatusText(), QStringLiteral("No symbol was read"));
    Click(form, "SpeedButton3"); // no module to encode with: said, no box
    EXPECT_EQ(form.StatusText().toStdString(), "The active module cannot draw symbols. Modules "
                                               "that can (Settings, Activate): reader.so");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(FormWorkflows, EncodeThroughTheButton) {
    WorkFolder work({{"reader.so", TestModule("fake_reader")}}, Config(0));
    TForm1 form(work.Str());
    form.show();
    Child<QPlainTextEdit>(&form, "Memo1")->setPlainText(QStringLiteral("a\nb"));
    Click(form, "SpeedButton3");
    EXPECT_EQ(form.StatusText(), QStringLiteral("The symbol was drawn"));
    ASSERT_TRUE(form.RightImage()->HasPicture());
    // Shows that the line end reaches the module as two characters; with a bare line feed the
    // width would be 6.
    EXPECT_EQ(form.RightImage()->Picture().Width, 4 * 2); // "a\r\nb": four modules of 2 pixels

    Child<QPlainTextEdit>(&form, "Memo1")->clear();
    Click(form, "SpeedButton3"); // the stand-in cannot draw an empty text
    // Here the module can draw but refuses this text, which is told in a box, unlike a module that
    // has no drawing function.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("The text cannot be encoded"));
    EXPECT_EQ(form.RightImage()->Picture().Width, 8); // keeps the previous picture
}

// Takes a symbol the whole way round: drawn, saved as a file, opened again and read back by the
// same module, so the text has to survive both directions.
TEST_F(FormWorkflows, QuendilEncodesAndReadsBack) {
    const fs::path quendil = WorkingModule("quendil");
    if (!ModuleExports(quendil, "Encode") || !ModuleExports(quendil, "Recognize") ||
        !ModuleExports(quendil, "TestEncode"))
        GTEST_SKIP() << "quendil does not export Encode, Recognize and TestEncode yet";
    WorkFolder work({{"quendil.so", quendil}}, Config(0));
    TForm1 form(work.Str());
    form.show();
    EXPECT_EQ(Entries(Child<QComboBox>(&form, "ComboBox2")), QStringList{"DataMatrix"});
    EXPECT_EQ(Child<QComboBox>(&form, "ComboBox3")->count(), 6);
    EXPECT_EQ(Child<QComboBox>(&form, "ComboBox4")->count(), 30);
    Child<QPlainTextEdit>(&form, "Memo1")->setPlainText(QStringLiteral("123456"));
    Click(form, "SpeedButton3");
    ASSERT_EQ(form.StatusText(), QStringLiteral("The symbol was drawn"));
    // DataMatrix packs two digits into one codeword, so the three codewords fit the 10 by 10
    // symbol; with one module of quiet zone on each side that is 12 modules, at 2 pixels each.
    EXPECT_EQ(form.RightImage()->Picture().Width, 24);
    EXPECT_EQ(form.RightImage()->Picture().Height, 24);

    // Draw a bigger symbol, save it, open the file and read it with both methods.
    form.CurrentSettings().Cells = 6;
    Child<QPlainTextEdit>(&form, "Memo1")->setPlainText(QStringLiteral("Hello\nDM"));
    Click(form, "SpeedButton3");
    TempDir dir;
    const QString saved = QString::fromStdString((dir.Path() / "symbol.bmp").string());
    // Saved as a bitmap since this is the file that is opened again below.
    ASSERT_TRUE(form.SaveRightPicture(saved));
    // A drawn symbol also goes out as SVG: its modules and quiet zone, in module units.
    const int modules = form.RightImage()->Picture().Width / 6;
    // Cutting off the four characters of ".bmp" leaves a name without ending, so the filter has to
    // supply ".svg".
    ASSERT_TRUE(form.SaveRightPicture(saved.chopped(4), QStringLiteral("SVG (*.svg)")));
    const std::string svg = ReadFile(dir.Path() / "symbol.svg");
    const std::string box =
        "viewBox=\"0 0 " + std::to_string(modules) + " " + std::to_string(modules);
    EXPECT_NE(svg.find(box), std::string::npos) << svg.substr(0, 300);
    EXPECT_NE(svg.find("<path"), std::string::npos);
    ASSERT_TRUE(form.OpenPicture(saved));
    // Emptied so that the text checked next can only come from the reading, not from what was
    // typed for drawing.
    Child<QPlainTextEdit>(&form, "Memo1")->clear();
    Click(form, "SpeedButton1");
    EXPECT_EQ(MemoText(form), QStringLiteral("Hello\nDM"));
    // What was read has no modules to draw: no SVG of it.
    EXPECT_FALSE(form.SaveRightPicture(QString::fromStdString((dir.Path() / "read.svg").string())));
    EXPECT_FALSE(fs::exists(dir.Path() / "read.svg"));
    // Decode is not among the functions the skip above asks for, so the second method is tried
    // only where it exists.
    if (ModuleExports(quendil, "Decode")) {
        Child<QPlainTextEdit>(&form, "Memo1")->clear();
        Click(form, "SpeedButton2");
        EXPECT_EQ(MemoText(form), QStringLiteral("Hello\nDM"));
    }
}

// Needs no module, since both ways only have to bring a picture into the left view.
TEST_F(FormWorkflows, PicturesArriveByDropAndByPaste) {
    WorkFolder work({}, Config(0));
    TForm1 form(work.Str());
    TempDir dir;
    const std::string path = PictureFile(dir, 40, 30);
    // The events hold only a pointer to this data, so it has to live until both have been sent.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // A drag enters the window first: that makes the window the drop's target.
    QDragEnterEvent enter(QPoint(100, 200), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 200), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    ASSERT_TRUE(form.LeftImage()->HasPicture());
    EXPECT_EQ(form.LeftImage()->Picture().Width, 40);

    // A size other than the dropped 40 by 30, so a paste that did nothing would be noticed.
    QImage copied(17, 9, QImage::Format_RGB32);
    copied.fill(Qt::white);
    copied.setPixel(0, 0, qRgb(10, 20, 30)); // top-left: the last row of a bottom-up picture
    QApplication::clipboard()->setImage(copied);
    form.PasteFromClipboard();
    const Picture24& pasted = form.LeftImage()->Picture();
    ASSERT_EQ(pasted.Width, 17);
    EXPECT_EQ(pasted.Height, 9);
    // With 9 rows counted from the bottom, the top one is row 8. Blue comes first, so index 0
    // holds 30 and index 2 holds 10; a picture left upside down or with red and blue swapped fails
    // here.
    const unsigned char* topLeft = pasted.Pixel(0, 8);
    EXPECT_EQ(topLeft[0], 30);
    EXPECT_EQ(topLeft[2], 10);
}

// Labelled pictures read through the window: whatever a module reads must reach the text box
// unchanged (character set and line ends), and the pure symbols must not all be missed.
TEST_F(FormWorkflows, CorpusPicturesThroughTheButtons) {
    const fs::path corpus = fs::path(TAVLIN_CORPUS_DIR) / "synthetic";
    ASSERT_TRUE(fs::exists(corpus)) << "no corpus";
    const struct {
        const char* module;
        const char* subset;
    } runs[] = {{"quendil", "dm-pure"}, {"brisol_2", "az-pure"}};
    for (const auto& run : runs) {
        // A module that is not built is passed over, and the other is still tried.
        const fs::path module = WorkingModule(run.module);
        if (!ModuleExports(module, "Recognize"))
            continue;
        WorkFolder work({{std::string(run.module) + ".so", module}}, Config(0));
        TForm1 form(work.Str());
        form.show();
        int tried = 0, read = 0;
        for (const auto& entry : fs::directory_iterator(corpus / run.subset)) {
            // The label has the picture's name with the ending .txt; a picture without one is not
            // counted as tried.
            const fs::path expected = fs::path(entry.path()).replace_extension(".txt");
            if (entry.path().extension() != ".png" || !fs::exists(expected))
                continue;
            ++tried;
            ASSERT_TRUE(form.OpenPicture(QString::fromStdString(entry.path().string())));
            Click(form, "SpeedButton1");
            // A picture that is not read is allowed and only lowers the count; a picture reported
            // as read must give the right text.
            if (form.StatusText() != QStringLiteral("The symbol was read"))
                continue;
            ++read;
            QString want = QString::fromStdString(ReadFile(expected));
            // Carriage returns are dropped on both sides, as the text box gives bare line feeds
            // while a label file may have either kind of line end.
            EXPECT_EQ(MemoText(form).remove(QLatin1Char('\r')), want.remove(QLatin1Char('\r')))
                << entry.path();
        }
        // Guards against an empty folder, where the loop would compare nothing and seem to
        // succeed.
        EXPECT_GT(tried, 0) << run.subset;
        EXPECT_GT(read, 0) << run.module << " read none of " << run.subset;
    }
}
