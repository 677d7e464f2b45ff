// SPDX-License-Identifier: Apache-2.0
// What a new user reaches for in the window with the photograph module active: lists of the
// chosen symbology, controls that say why they do not apply, paste and copy that do what the
// keys promise, control characters that show, and a help window that closes from the keyboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include "gui/gui_support.h"
#include "help_window.h"
#include "settings_dialog.h"
#include "tavlin/bitmap_file.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"
#include "vcl_controls.h"

using namespace tavlin;
using namespace tavlin_test;

namespace {

class WindowConveniences : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        QApplication::clipboard()->clear();
    }

    // tessel active (entry 1), quendil beside it (entry 0).
    static WorkFolder PhotoFolder(const std::string& lang = "en") {
        std::string config = Config(1);
        config.replace(config.find("LANG=en"), 7, "LANG=" + lang);
        return WorkFolder(
            {{"quendil.so", WorkingModule("quendil")}, {"tessel.so", WorkingModule("tessel")}},
            config);
    }

    static QPlainTextEdit* Memo(TForm1& form) { return Child<QPlainTextEdit>(&form, "Memo1"); }
    static QComboBox* List(TForm1& form, const char* name) { return Child<QComboBox>(&form, name); }

    // Presses Ctrl+V in widget, as the keyboard would.
    static void PressPaste(QWidget* widget) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(widget, &press);
    }

    MessageRecorder boxes;
};

// Every entry of a list applies to the chosen symbology: Data Matrix sizes and modes for Data
// Matrix, layers and the two Aztec modes for Aztec, refilled when the symbology changes.
TEST_F(WindowConveniences, ModeAndSizeListsFollowTheSymbology) {
    const WorkFolder work = PhotoFolder();
    TForm1 form(work.Str());
    form.show();
    QComboBox* codes = List(form, "ComboBox2");
    QComboBox* modes = List(form, "ComboBox3");
    QComboBox* sizes = List(form, "ComboBox4");
    ASSERT_EQ(Entries(codes), (QStringList{"DataMatrix", "Aztec"}));
    EXPECT_EQ(Entries(modes),
              (QStringList{"Smallest", "ASCII", "C40", "TEXT", "X12", "EDIFACT", "B256", "GS1"}));
    EXPECT_EQ(sizes->count(), 1 + 30 + 18);
    for (const QString& size : Entries(sizes))
        EXPECT_FALSE(size.contains(QStringLiteral("Aztec"))) << size.toStdString();

    codes->setCurrentIndex(1);
    EXPECT_EQ(Entries(modes), (QStringList{"Smallest", "GS1"}));
    EXPECT_EQ(sizes->count(), 1 + 4 + 32);
    EXPECT_EQ(sizes->itemText(1), QStringLiteral("Aztec compact 1 layer 15x15"));
    EXPECT_EQ(sizes->itemText(36), QStringLiteral("Aztec 32 layers 151x151"));

    // An entry shown is the module's own: the fifth Aztec size is full-range, 1 layer.
    sizes->setCurrentIndex(5);
    Memo(form)->setPlainText(QStringLiteral("A"));
    Child<QToolButton>(&form, "SpeedButton3")->click();
    ASSERT_TRUE(form.RightImage()->HasPicture()) << form.StatusText().toStdString();
    EXPECT_EQ(form.RightImage()->Picture().Width, 2 * (19 + 2));

    // GS1 is a flag for Aztec: the symbol read back says so.
    modes->setCurrentIndex(1);
    sizes->setCurrentIndex(0);
    Memo(form)->setPlainText(QStringLiteral("0109501101530003"));
    Child<QToolButton>(&form, "SpeedButton3")->click();
    ASSERT_TRUE(form.RightImage()->HasPicture());
    form.OpenImage(ToQImage(form.RightImage()->Picture()), QString());
    Child<QToolButton>(&form, "SpeedButton1")->click();
    EXPECT_EQ(Memo(form)->toPlainText(), QStringLiteral("0109501101530003"));

    codes->setCurrentIndex(0);
    EXPECT_EQ(modes->count(), 8);
}

// The module's words in the window's language: Russian texts come from the module itself.
TEST_F(WindowConveniences, ModuleTextsFollowTheLanguage) {
    const WorkFolder work = PhotoFolder("ru");
    TForm1 form(work.Str());
    form.show();
    EXPECT_EQ(List(form, "ComboBox3")->itemText(0), QStringLiteral("Наименьший"));
    EXPECT_EQ(List(form, "ComboBox4")->itemText(0), QStringLiteral("Авто"));
    List(form, "ComboBox2")->setCurrentIndex(1);
    EXPECT_EQ(List(form, "ComboBox4")->itemText(2),
              QStringLiteral("Aztec компактный, слоёв: 2, 19x19"));
    const std::string description =
        Cp1251ToUtf8(ModuleDescription(form.Modules(), 1, contract::kLanguageRussian));
    EXPECT_EQ(description.rfind("Модуль Data Matrix и Aztec", 0), 0u) << description;
    EXPECT_EQ(ModuleDescription(form.Modules(), 1, contract::kLanguageEnglish)
                  .rfind("Data Matrix and Aztec module", 0),
              0u);
}

// The threshold and the pre-filter mean nothing to a module that reads the gray picture: they
// are disabled and their hint says why; another module makes them work again.
TEST_F(WindowConveniences, ControlsTheActiveModuleDoesNotUseAreDisabledWithTheReason) {
    const WorkFolder work = PhotoFolder();
    TForm1 form(work.Str());
    form.show();
    const char* const controls[] = {"TrackBar1", "ComboBox1", "Label1", "Label2"};
    for (const char* name : controls) {
        QWidget* control = Child<QWidget>(&form, name);
        EXPECT_FALSE(control->isEnabled()) << name;
        EXPECT_TRUE(control->toolTip().startsWith(QStringLiteral("Not used by the active module")))
            << name;
    }
    form.Modules().MakeActive(0); // quendil reads the prepared picture
    form.ActiveModuleChanged();
    for (const char* name : controls) {
        EXPECT_TRUE(Child<QWidget>(&form, name)->isEnabled()) << name;
        EXPECT_TRUE(Child<QWidget>(&form, name)->toolTip().isEmpty()) << name;
    }
}

// Ctrl+V in the text box pastes text there; a picture on the clipboard is opened wherever the
// focus is, and the status names it with its size; Edit, Paste does the same.
TEST_F(WindowConveniences, PasteTakesTextIntoTheBoxAndPicturesFromAnywhere) {
    const WorkFolder work = PhotoFolder();
    TForm1 form(work.Str());
    form.show();
    QAction* paste = Child<QAction>(&form, "File311");
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(paste->text(), QStringLiteral("&Paste"));

    QApplication::clipboard()->setText(QStringLiteral("typed elsewhere"));
    PressPaste(Memo(form));
    EXPECT_EQ(Memo(form)->toPlainText(), QStringLiteral("typed elsewhere"));
    EXPECT_FALSE(form.LeftImage()->HasPicture());

    QImage copied(23, 11, QImage::Format_RGB32);
    copied.fill(Qt::white);
    QApplication::clipboard()->setImage(copied);
    PressPaste(Memo(form)); // the focus in the text box does not keep the picture out
    ASSERT_TRUE(form.LeftImage()->HasPicture());
    EXPECT_EQ(form.LeftImage()->Picture().Width, 23);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Picture loaded: (clipboard), 23 x 11"));
    EXPECT_EQ(Memo(form)->toPlainText(), QStringLiteral("typed elsewhere"));

    QApplication::clipboard()->setText(QStringLiteral(" and more"));
    Memo(form)->moveCursor(QTextCursor::End);
    paste->trigger();
    EXPECT_EQ(Memo(form)->toPlainText(), QStringLiteral("typed elsewhere and more"));
    copied = QImage(5, 7, QImage::Format_RGB32);
    copied.fill(Qt::white);
    QApplication::clipboard()->setImage(copied);
    paste->trigger();
    EXPECT_EQ(form.LeftImage()->Picture().Height, 7);
}

// Several symbols are numbered in the box so that each matches its outline; Copy text gives the
// texts alone, one a line, with the GS1 separator as the byte it is, while the box shows it.
TEST_F(WindowConveniences, CopyGivesTheTextsWithoutNumbersAndControlsAsTheyAre) {
    const WorkFolder work = PhotoFolder();
    TForm1 form(work.Str());
    form.show();
    const QString separatorShown = QString(QChar(0x241D));
    // Two symbols drawn by the module, side by side on one sheet: the GS1 data on the left.
    Picture24 sheet = Picture24::Blank(400, 160);
    const auto place = [&](const QString& text, int left) {
        Memo(form)->setPlainText(text);
        Child<QToolButton>(&form, "SpeedButton3")->click();
        const Picture24& symbol = form.RightImage()->Picture();
        ASSERT_FALSE(symbol.Empty()) << form.StatusText().toStdString();
        for (int y = 0; y < symbol.Height; ++y)
            for (int x = 0; x < symbol.Width; ++x)
                std::copy_n(symbol.Pixel(x, y), 3, sheet.Pixel(left + x, 40 + y));
    };
    place(QStringLiteral("10ABC") + separatorShown + QStringLiteral("21XYZ"), 30);
    place(QStringLiteral("second"), 230);
    ASSERT_TRUE(form.OpenImage(ToQImage(sheet), QString()));
    Child<QToolButton>(&form, "SpeedButton1")->click();
    EXPECT_EQ(Memo(form)->toPlainText(),
              QStringLiteral("1. 10ABC") + separatorShown + QStringLiteral("21XYZ\n2. second"));

    Child<QAction>(&form, "File151")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("10ABC\x1d"
                                                                "21XYZ\nsecond"));

    // Text the user changed is copied as it stands, its control pictures as controls.
    Memo(form)->setPlainText(QStringLiteral("mine") + separatorShown);
    Child<QAction>(&form, "File151")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mine\x1d"));
}

// Esc and Ctrl+W close the program's own help window.
TEST_F(WindowConveniences, HelpWindowClosesWithEscapeAndCtrlW) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        QWidget owner;
        HelpWindow help(&owner);
        help.ShowPage(QUrl(QStringLiteral("about:blank")));
        ASSERT_TRUE(help.isVisible());
        QShortcut* shortcut = nullptr;
        for (QShortcut* candidate : help.findChildren<QShortcut*>())
            if (candidate->key() == keys)
                shortcut = candidate;
        ASSERT_NE(shortcut, nullptr) << keys.toString().toStdString();
        EXPECT_TRUE(shortcut->isEnabled());
        emit shortcut->activated();
        EXPECT_FALSE(help.isVisible()) << keys.toString().toStdString();
    }
}

} // namespace

namespace {

// A button's or check box's text whole inside it (buttons keep a little margin on each side).
bool Fits(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) +
                   8 <=
               button->width();
    return control->sizeHint().width() <= control->width();
}

// Every entry of a list whole inside its text area.
bool Fits(QComboBox* list) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    const QRect area = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i)
        if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > area.width())
            return false;
    return true;
}

// A label whose text runs into the control to its right, or past its parent, is cut.
bool LabelFits(QLabel* label, QWidget* rightNeighbour) {
    const int right = label->x() + label->sizeHint().width();
    const int limit =
        rightNeighbour != nullptr ? rightNeighbour->x() : label->parentWidget()->width();
    return right <= limit;
}

} // namespace

// Every text of the settings dialog whole, in both languages; TAVLIN_DIALOG_SHOT=FOLDER saves a
// picture of each, to look at.
TEST_F(WindowConveniences, SettingsDialogFitsItsTextsInBothLanguages) {
    for (const char* lang : {"en", "ru"}) {
        const WorkFolder work = PhotoFolder(lang);
        TForm1 form(work.Str());
        form.show();
        TOKBottomDlg* dialog = form.SettingsDialog();
        dialog->LoadFrom(form.CurrentSettings());
        dialog->show();
        QApplication::processEvents();
        for (const char* name :
             {"CheckBox1", "CheckBox2", "Button1", "Button2", "Button3", "OKBtn", "CancelBtn"})
            EXPECT_TRUE(Fits(Child<QWidget>(dialog, name))) << lang << " " << name;
        EXPECT_TRUE(Fits(Child<QComboBox>(dialog, "ComboBox1"))) << lang;
        EXPECT_TRUE(LabelFits(Child<QLabel>(dialog, "Label1"), Child<QWidget>(dialog, "Edit1")))
            << lang;
        EXPECT_TRUE(LabelFits(Child<QLabel>(dialog, "Label2"), Child<QWidget>(dialog, "Edit2")))
            << lang;
        EXPECT_TRUE(LabelFits(Child<QLabel>(dialog, "Label3"), Child<QWidget>(dialog, "ComboBox1")))
            << lang;
        for (const char* group : {"GroupBox1", "GroupBox2", "GroupBox3"}) {
            auto* box = Child<QGroupBox>(dialog, group);
            ASSERT_NE(box, nullptr) << group;
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()) + 16, box->width())
                << lang << " " << group;
        }
        if (const char* folder = std::getenv("TAVLIN_DIALOG_SHOT"))
            dialog->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/settings_") +
                                QLatin1String(lang) + QStringLiteral(".png"));
        dialog->hide();
    }
}
