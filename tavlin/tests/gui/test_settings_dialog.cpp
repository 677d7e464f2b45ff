// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "about_box.h"
#include "gui/gui_support.h"
#include "settings_dialog.h"

using namespace tavlin;
using namespace tavlin_test;

namespace {

class SettingsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        work = std::make_unique<WorkFolder>(
            std::vector<std::pair<std::string, fs::path>>{
                {"a_broken.so", TestModule("missing")}, // dangling link: does not load
                {"b_reader.so", TestModule("fake_reader")},
                {"c_old.so", TestModule("old_format_reader")}},
            Config(1));
        form = std::make_unique<TForm1>(work->Str());
        form->show();
        dialog = form->SettingsDialog();
    }

    void Press(const char* button) { Child<QPushButton>(dialog, button)->click(); }
    void SetEdit(const char* edit, const QString& text) {
        Child<QLineEdit>(dialog, edit)->setText(text);
    }
    void SelectModule(int row) { Child<QListWidget>(dialog, "ListBox1")->setCurrentRow(row); }

    std::unique_ptr<WorkFolder> work;
    std::unique_ptr<TForm1> form;
    TOKBottomDlg* dialog = nullptr;
    MessageRecorder boxes;
};

} // namespace

TEST_F(SettingsDialog, ValidatesBlockAndModuleSize) {
    const struct {
        const char* block;
        const char* cells;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"50", "1", ""},
        {"500", "10", ""},
        {"450 px", "3", ""},
        {"49", "2", "The block size must be between 50 and 500"},
        {"501", "2", "The block size must be between 50 and 500"},
        {"abc", "2", "The block size must be between 50 and 500"},
        {"400", "0", "The module size must be between 1 and 10"},
        {"400", "11", "The module size must be between 1 and 10"},
    };
    for (const auto& c : cases) {
        boxes.Boxes.clear();
        form->CurrentSettings().Block = 123;
        bool acceptedByOk = false;
        WhenModal(dialog, [&] {
            SetEdit("Edit1", QString::fromUtf8(c.block));
            SetEdit("Edit2", QString::fromUtf8(c.cells));
            Press("OKBtn");
            acceptedByOk = !dialog->isVisible();
        });
        form->File131Click();
        const bool refused = *c.refusal != '\0';
        EXPECT_EQ(acceptedByOk, !refused) << c.block << " " << c.cells;
        if (refused) {
            ASSERT_EQ(boxes.Boxes.size(), 1u);
            EXPECT_EQ(boxes.Boxes[0].Text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(form->CurrentSettings().Block, 123); // nothing stored
        } else {
            EXPECT_TRUE(boxes.Boxes.empty());
            EXPECT_EQ(form->CurrentSettings().Block, ParseDecimal(c.block));
            EXPECT_EQ(form->CurrentSettings().Cells, ParseDecimal(c.cells));
        }
    }
}

TEST_F(SettingsDialog, DefaultsThenCancelChangesNothing) {
    Settings& settings = form->CurrentSettings();
    settings.Block = 77;
    settings.Cells = 9;
    settings.Adapt = false;
    settings.Zoom = true;
    WhenModal(dialog, [&] {
        EXPECT_EQ(Child<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("77"));
        Press("Button3");
        EXPECT_EQ(Child<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("400"));
        EXPECT_TRUE(Child<QCheckBox>(dialog, "CheckBox1")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox2")->isChecked());
        Press("CancelBtn");
    });
    form->File131Click();
    EXPECT_EQ(settings.Block, 77);
    EXPECT_EQ(settings.Cells, 9);
    EXPECT_FALSE(settings.Adapt);
    EXPECT_TRUE(settings.Zoom);
}

TEST_F(SettingsDialog, SwitchingToRussianReadsItsTexts) {
    ASSERT_EQ(Child<QComboBox>(form.get(), "ComboBox3")->count(), 2); // the reader's modes
    WhenModal(dialog, [&] {
        Child<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(1);
        Press("OKBtn");
    });
    Child<QComboBox>(form.get(), "ComboBox4")->setCurrentIndex(2);
    form->File131Click();
    EXPECT_EQ(form->CurrentSettings().Lang, "ru");
    EXPECT_EQ(Child<QGroupBox>(form.get(), "GroupBox1")->title(), QStringLiteral("Распознавание"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - модуль b_reader.so")));
    // The active module's choices are back in the encoding lists, the chosen size still chosen.
    EXPECT_EQ(Entries(Child<QComboBox>(form.get(), "ComboBox3")), (QStringList{"Plain", "Bold"}));
    EXPECT_EQ(Child<QComboBox>(form.get(), "ComboBox4")->currentText(), QStringLiteral("4x6"));
    EXPECT_EQ(Entries(Child<QComboBox>(dialog, "ComboBox1")),
              (QStringList{"English (Английский)", "Russian (Русский)"}));
}

// The dialog is laid out for the design font: with the desktop's larger default font its
// fixed-size controls cut their texts.
TEST_F(SettingsDialog, LanguageNamesFitTheirList) {
    auto* languages = Child<QComboBox>(dialog, "ComboBox1");
    for (int i = 0; i < languages->count(); ++i) {
        const int needed = languages->fontMetrics().horizontalAdvance(languages->itemText(i));
        QStyleOptionComboBox option;
        option.initFrom(languages);
        const QRect textArea = languages->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, languages);
        EXPECT_LE(needed, textArea.width()) << languages->itemText(i).toStdString();
    }
}

TEST_F(SettingsDialog, LanguageChoiceIsDroppedOnCancel) {
    WhenModal(dialog, [&] {
        Child<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(1);
        Press("CancelBtn");
    });
    form->File131Click();
    EXPECT_EQ(form->CurrentSettings().Lang, "en");
    EXPECT_EQ(Child<QGroupBox>(form.get(), "GroupBox1")->title(), QStringLiteral("Recognition"));
}

TEST_F(SettingsDialog, ActivatingAModuleTakesEffectAtOnceEvenOnCancel) {
    WhenModal(dialog, [&] {
        SelectModule(2);
        Press("Button1");
        auto* list = Child<QListWidget>(dialog, "ListBox1");
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("b_reader.so"));
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("ON - c_old.so"));
        Press("CancelBtn");
    });
    form->File131Click();
    EXPECT_EQ(form->Modules().ActiveModule, 2);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - module c_old.so")));
    // The old-format module has no query exports: the lists keep the previous choices.
    EXPECT_EQ(Child<QComboBox>(form.get(), "ComboBox3")->count(), 2);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(SettingsDialog, ModuleInformationAndWarnings) {
    WhenModal(dialog, [&] {
        SelectModule(1);
        Press("Button2");
        SelectModule(0); // did not load
        Press("Button2");
        Press("Button1");
        Child<QListWidget>(dialog, "ListBox1")->setCurrentRow(-1);
        Press("Button2");
    });
    form->File131Click();
    ASSERT_EQ(boxes.Boxes.size(), 4u);
    EXPECT_EQ(boxes.Boxes[0].Icon, QMessageBox::Information);
    EXPECT_EQ(boxes.Boxes[0].Caption, QStringLiteral("Version b_reader.so 2.000"));
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Stand-in reader for tests."));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(boxes.Boxes[i].Icon, QMessageBox::Warning);
        EXPECT_EQ(boxes.Boxes[i].Caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.Boxes[i].Text, QStringLiteral("Select a module that has been loaded"));
    }
    EXPECT_EQ(form->Modules().ActiveModule, 1);
}

TEST_F(SettingsDialog, AboutBoxLinks) {
    std::vector<QUrl> opened;
    SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    auto* about = form->AboutBox();
    for (const char* label : {"Label2", "Label4"}) {
        QLabel* link = Child<QLabel>(about, label);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                            link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(link, &release);
    }
    SetUrlOpener({});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(), Child<QLabel>(about, "Label2")->text());
    EXPECT_EQ(opened[1].toString(), Child<QLabel>(about, "Label4")->text());
    EXPECT_FALSE(Child<QLabel>(about, "Label1")->text().isEmpty());
}
