// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include "about_box.h"
#include "gui/gui_support.h"
#include "help_window.h"
#include "settings_dialog.h"

using namespace tavlin;
using namespace tavlin_test;

namespace {

// Each test builds a working folder first and a TForm1 over it second, so the folder outlives the
// form that reads and writes it. Widgets are then fetched by object name through Child and their
// contents compared with what the folder should give.
class MainForm : public ::testing::Test {
  protected:
    // Qt needs an application object before the first widget. The tests construct their forms in
    // their bodies, which run after SetUp.
    void SetUp() override { EnsureApp(); }
    // GoogleTest makes a new fixture object for each test, so the recorded boxes start empty and a
    // count of 1 means one box in that test.
    MessageRecorder boxes;

    // Reads the lines from the settings dialog's list, not from the module table, so a test can
    // compare what the user sees with what the table holds. The line of the active module carries
    // the prefix "ON - ".
    static QStringList ModuleLines(TForm1& form) {
        QStringList lines;
        auto* list = Child<QListWidget>(form.SettingsDialog(), "ListBox1");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    // Gives the same test module count times under the names ma.so, mb.so and so on. The letters
    // ascend with the index, so name order and index order agree: index 2 is mc.so. The names stay
    // letters only up to a count of 26.
    static std::vector<std::pair<std::string, fs::path>> Readers(int count) {
        std::vector<std::pair<std::string, fs::path>> modules;
        for (int i = 0; i < count; ++i)
            modules.push_back({std::string("m").append(1, char('a' + i)).append(".so"),
                               TestModule("fake_reader")});
        return modules;
    }
};

} // namespace

TEST_F(MainForm, StartsWithoutModules) {
    // The settings ask for module 0, yet the folder has none, so the active index must come out as
    // -1.
    WorkFolder work({}, Config(0));
    TForm1 form(work.Str());
    form.show();
    EXPECT_EQ(form.Modules().ModuleCount, 0);
    EXPECT_EQ(form.Modules().ActiveModule, -1);
    EXPECT_TRUE(ModuleLines(form).isEmpty());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tavlin - 2D barcode reader"));
    for (const char* list : {"ComboBox2", "ComboBox3", "ComboBox4"})
        EXPECT_EQ(Entries(Child<QComboBox>(&form, list)), QStringList{"(none)"}) << list;
    EXPECT_EQ(form.StatusText(), QStringLiteral("Ready"));
}

TEST_F(MainForm, ThreeModulesWithWorkDllTwo) {
    // The index counts from zero, so 2 picks the last of the three.
    WorkFolder work(Readers(3), Config(2));
    TForm1 form(work.Str());
    form.show();
    EXPECT_EQ(form.Modules().ActiveModule, 2);
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" - module mc.so")));
    EXPECT_EQ(ModuleLines(form), (QStringList{"ma.so", "mb.so", "ON - mc.so"}));
    // The active module's query exports fill the encoding lists at the first showing.
    EXPECT_EQ(Entries(Child<QComboBox>(&form, "ComboBox3")), (QStringList{"Plain", "Bold"}));
    auto* sizes = Child<QComboBox>(&form, "ComboBox4");
    EXPECT_EQ(Entries(sizes), (QStringList{"Auto", "2x3", "4x6"}));
    // Size names can be wider than the list: its hint names the size chosen.
    sizes->setCurrentIndex(2);
    // Index 2 is the third entry after Auto and 2x3.
    EXPECT_EQ(sizes->toolTip(), QStringLiteral("4x6"));
}

TEST_F(MainForm, TwelveModulesGiveTenEntries) {
    // The names run from ma.so to ml.so, and no module is chosen.
    WorkFolder work(Readers(12), Config(-1));
    TForm1 form(work.Str());
    form.show();
    EXPECT_EQ(form.Modules().ModuleCount, 10);
    EXPECT_EQ(form.Modules().ActiveModule, -1);
    EXPECT_EQ(ModuleLines(form).size(), 10);
    // The first ten are kept, ma.so to mj.so, and mk.so and ml.so drop out. With no active module
    // the last line has no prefix.
    EXPECT_EQ(ModuleLines(form).last(), QStringLiteral("mj.so"));
}

TEST_F(MainForm, AppliesEveryTextOfTheLanguageFile) {
    WorkFolder work({}, Config(0));
    TForm1 form(work.Str());
    form.show();
    const auto* menu = Child<QMenu>(&form, "File11");
    EXPECT_EQ(menu->title(), QStringLiteral("&File"));
    for (const char* action : {"File111", "File121", "File131", "File141", "File211", "File221"})
        EXPECT_FALSE(Child<QAction>(&form, action)->text().isEmpty()) << action;
    EXPECT_EQ(Child<QGroupBox>(&form, "GroupBox1")->title(), QStringLiteral("Recognition"));
    EXPECT_EQ(Child<QComboBox>(&form, "ComboBox1")->count(), 6);
    EXPECT_EQ(Child<QComboBox>(&form, "ComboBox1")->currentIndex(), 0);
    EXPECT_FALSE(Child<QToolButton>(&form, "SpeedButton3")->toolTip().isEmpty());
    EXPECT_EQ(form.SettingsDialog()->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(form.AboutBox()->windowTitle().endsWith(QStringLiteral(" - 1.010")));
}

// A working folder without its language file (or with no modules) still gives a window with
// menus and captions, and says what it lacks.
TEST_F(MainForm, MissingLanguageFileFallsBackToEnglishAndSaysSo) {
    WorkFolder work({}, Config(0, ""));
    fs::remove(work.Path() / "data" / "text.en");
    TForm1 form(work.Str());
    form.show();
    QApplication::processEvents(); // the warning waits for the window
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tavlin - 2D barcode reader"));
    EXPECT_EQ(Child<QMenu>(&form, "File11")->title(), QStringLiteral("&File"));
    EXPECT_EQ(Child<QGroupBox>(&form, "GroupBox1")->title(), QStringLiteral("Recognition"));
    EXPECT_EQ(Entries(Child<QComboBox>(&form, "ComboBox2")), QStringList{"(none)"});
    EXPECT_EQ(form.CurrentSettings().MaxCodeX, 1600);
    // An assertion that stops the test, because the lines below index Boxes[0]. Both things the
    // folder lacks are told in one box, not in one each.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Icon, QMessageBox::Warning);
    const QString text = boxes.Boxes[0].Text;
    EXPECT_TRUE(text.contains(QString::fromStdString(work.Str() + "/data/text.en")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(work.Str() + "/dll"))) << text.toStdString();
    EXPECT_EQ(form.StatusText(), text);
}

// A key the settings file lacks (here every one: "LANG " is not LANG) keeps its default, also
// when the window writes the settings back as it closes.
TEST_F(MainForm, MissingSettingsFileOrKeysGiveDefaultsAndAreWrittenBackSo) {
    WorkFolder none;
    TForm1 defaults(none.Str());
    EXPECT_EQ(defaults.CurrentSettings().MaxCodeX, 1600);
    EXPECT_EQ(defaults.CurrentSettings().Lang, "en");
    WorkFolder spaced({}, "LANG = ru\r\n");
    {
        // The inner block destroys the form before the file is read back.
        TForm1 form(spaced.Str());
        EXPECT_EQ(form.CurrentSettings().Lang, "en");
        EXPECT_EQ(form.CurrentSettings().MaxCodeX, 1600);
        form.close();
    }
    const std::string written = tavlin_test::ReadFile(spaced.Path() / "data" / "config.dat");
    // The line end belongs to each search, so BLOCK=4000 would not pass for BLOCK=400.
    for (const char* line : {"MAXCODEX=1600\r\n", "CELLS=2\r\n", "BLOCK=400\r\n", "LANG=en\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in " << written;
}

TEST_F(MainForm, ResizingKeepsTheLayoutProportional) {
    WorkFolder work({}, Config(0));
    TForm1 form(work.Str());
    form.show();
    auto* panel1 = Child<QWidget>(&form, "Panel1");
    auto* panel2 = Child<QWidget>(&form, "Panel2");
    auto* image2 = Child<QWidget>(&form, "Image2");
    auto* memo = Child<QWidget>(&form, "Memo1");
    QApplication::processEvents(); // the menu and status bars settle their heights
    const QSize design = form.size();
    form.resize(500, 400); // snaps back to the design size
    QApplication::processEvents();
    EXPECT_EQ(form.size(), design);
    // The panels share the width left after 32 pixels: (740 - 32) / 2 = 354.
    EXPECT_EQ(panel1->width(), (740 - 32) / 2);
    EXPECT_EQ(panel1->height(), 631 - 301);
    // The text box follows the panel's height: 330 + 78 = 408.
    EXPECT_EQ(memo->y(), 631 - 301 + 78);
    form.resize(design.width() + 100, design.height() + 60);
    QApplication::processEvents();
    // Of the 100 pixels added, each panel gets half: 354 becomes 404.
    EXPECT_EQ(panel2->width(), (840 - 32) / 2);
    EXPECT_EQ(panel2->x(), (840 - 32) / 2 + 15);
    // The 60 pixels added in height all go to the panel: 330 becomes 390.
    EXPECT_EQ(panel2->height(), 691 - 301);
    // The picture keeps fixed margins inside its panel: 404 - 24 = 380 wide and 390 - 17 = 373
    // high.
    EXPECT_EQ(image2->width(), panel2->width() - 24);
    EXPECT_EQ(image2->height(), panel2->height() - 17);
    EXPECT_EQ(memo->width(), 840 - 27);
}

TEST_F(MainForm, StatusMessageClearsAtTheFifthTick) {
    WorkFolder work({}, Config(0));
    TForm1 form(work.Str());
    form.ShowStatus(QStringLiteral("first"));
    // The ticks are called directly, so the test need not wait for a real timer.
    for (int tick = 0; tick < 3; ++tick)
        form.Timer1Timer();
    form.ShowStatus(QStringLiteral("second")); // restarts the count
    // Three ticks came before and four come now. Without the restart the message would be gone at
    // the second of these, the fifth in all.
    for (int tick = 0; tick < 4; ++tick)
        form.Timer1Timer();
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("second"));
    form.Timer1Timer();
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(form.StatusTicks(), 0);
}

TEST_F(MainForm, ClosingWritesTheSettingsWithTheActiveEntry) {
    WorkFolder work(Readers(2), Config(1, ""));
    {
        TForm1 form(work.Str());
        form.show();
        // The folder's settings name module 1. Switching to 0 shows that closing writes the
        // current choice, not the one loaded.
        form.Modules().MakeActive(0);
        form.close();
    }
    // The whole file is compared, so the order of the keys and the line ends count too.
    EXPECT_EQ(ReadFile(work.Path() / "data" / "config.dat"),
              "LANG=en\r\nMAXCODEX=1600\r\nMAXCODEY=1200\r\nWORKDLL=0\r\nCELLS=2\r\n"
              "ZOOM=OFF\r\nADAPT=ON\r\nBLOCK=400\r\n");
    // Entry 3 does not exist here, so -1 is written in its place.
    WorkFolder empty({}, Config(3));
    {
        TForm1 form(empty.Str());
        form.show();
        form.close();
    }
    EXPECT_NE(ReadFile(empty.Path() / "data" / "config.dat").find("WORKDLL=-1\r\n"),
              std::string::npos);
}

TEST_F(MainForm, HelpOpensThePageOfTheCurrentLanguage) {
    WorkFolder work({}, Config(0));
    WriteFile(work.Path() / "help" / "main_en.html", "<html><body>Help</body></html>");
    TForm1 form(work.Str());
    QUrl opened;
    SetUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    form.File211Click();
    // The opener is set outside the form and holds a reference to the local variable opened, so it
    // must be replaced before that variable goes away.
    SetUrlOpener({});
    EXPECT_EQ(opened.toLocalFile().toStdString(), work.Str() + "/help/main_en.html");
    EXPECT_EQ(form.HelpPages(), nullptr); // the browser took it
}

// Where no browser is registered the page opens in the program's own help window; a page that
// is not there is reported instead of nothing happening.
TEST_F(MainForm, HelpWithoutABrowserShowsThePageInTheProgram) {
    WorkFolder work({}, Config(0));
    WriteFile(work.Path() / "help" / "main_en.html",
              "<html><head><title>Help pages</title></head><body><h1>Reading</h1>"
              "<a href=\"more.html\">more</a></body></html>");
    TForm1 form(work.Str());
    // Returning false reports that the address was not opened, which sends the form to its own
    // help window.
    SetUrlOpener([](const QUrl&) { return false; });
    form.File211Click();
    // Reset before the assertion below, which could leave the test early with the opener still set
    // for later tests.
    SetUrlOpener({});
    ASSERT_NE(form.HelpPages(), nullptr);
    EXPECT_TRUE(form.HelpPages()->isVisible());
    EXPECT_EQ(form.HelpPages()->Page().toLocalFile().toStdString(),
              work.Str() + "/help/main_en.html");
    EXPECT_TRUE(form.HelpPages()->PageText().contains(QStringLiteral("Reading")));
    // The window takes its title from the page's title element.
    EXPECT_EQ(form.HelpPages()->windowTitle(), QStringLiteral("Help pages"));
    // No box so far, so the one counted below comes from the click after the page is removed.
    EXPECT_TRUE(boxes.Boxes.empty());

    fs::remove(work.Path() / "help" / "main_en.html");
    form.File211Click();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("The help page cannot be found: ") +
                                       QString::fromStdString(work.Str() + "/help/main_en.html"));
}

TEST_F(MainForm, OpenSaveAndCopyHaveTheirKeys) {
    WorkFolder work({}, Config(0));
    TForm1 form(work.Str());
    // Compared with Qt's standard keys, so the expectation follows the platform's own bindings.
    EXPECT_EQ(Child<QAction>(&form, "File111")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(Child<QAction>(&form, "File121")->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(Child<QAction>(&form, "File151")->shortcut(), QKeySequence(QKeySequence::Copy));
    // An action without a shortcut would equal an empty standard key. This shows that Open has a
    // real one.
    EXPECT_EQ(QKeySequence(QKeySequence::Open).toString(), QStringLiteral("Ctrl+O"));
}
