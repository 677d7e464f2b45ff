#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "tavlin/settings.h"
#include "test_support.h"

using namespace tavlin;
using tavlin_test::TempDir;
using tavlin_test::WriteFile;

namespace {

Settings LoadFrom(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir.Path() / "config.dat", bytes);
    KeyTable table;
    Settings settings;
    EXPECT_EQ(LoadSettings((dir.Path() / "config.dat").string(), table, settings), 0);
    return settings;
}

} // namespace

TEST(Settings, ParseDecimalReadsLikeAtol) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"1600", 1600},
        {"1600px", 1600},
        {"", 0},
        {"px", 0},
        {" \t-12x", -12},
        {"+7", 7},
        {"- 7", 0},
        {"99999999999999", INT_MAX},
        {"-99999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(Settings, MissingFileKeepsDefaults) {
    TempDir dir;
    KeyTable table;
    Settings settings;
    settings.Cells = 7; // whatever the caller had stays
    EXPECT_EQ(LoadSettings((dir.Path() / "none.dat").string(), table, settings), 1);
    EXPECT_EQ(settings.Cells, 7);
    EXPECT_EQ(settings.Lang, "en");
    EXPECT_EQ(settings.MaxCodeX, 1600);
}

TEST(Settings, TakesValuesOverExactly) {
    const Settings s = LoadFrom("LANG=deu\r\nMAXCODEX=1600px\r\nMAXCODEY=\r\nWORKDLL=-1\r\n"
                                "CELLS=3\r\nZOOM=ON\r\nADAPT=on\r\nBLOCK=250\r\n");
    EXPECT_EQ(s.Lang, "deu");
    EXPECT_EQ(s.MaxCodeX, 1600);
    EXPECT_EQ(s.MaxCodeY, 0);
    EXPECT_EQ(s.WorkDll, -1);
    EXPECT_EQ(s.Cells, 3);
    EXPECT_TRUE(s.Zoom);
    EXPECT_FALSE(s.Adapt); // only exactly "ON" turns a flag on
    EXPECT_EQ(s.Block, 250);
}

TEST(Settings, LanguageCodeRules) {
    EXPECT_EQ(LoadFrom("LANG=english\n").Lang, "en");
    EXPECT_EQ(LoadFrom("LANG = ru\n").Lang, ""); // key "LANG " is not LANG
    EXPECT_EQ(LoadFrom("LANG=ru\nLANG=en\n").Lang, "ru");
}

TEST(Settings, MissingKeysGiveZeroOffAndEmpty) {
    const Settings s = LoadFrom("LANG=ru\n");
    EXPECT_EQ(s.MaxCodeX, 0);
    EXPECT_EQ(s.MaxCodeY, 0);
    EXPECT_EQ(s.Block, 0);
    EXPECT_FALSE(s.Adapt);
    EXPECT_EQ(LoadFrom("MAXCODEX=5\n").Lang, "");
}

TEST(Settings, WritesEightLinesWithCrLf) {
    TempDir dir;
    const std::string path = (dir.Path() / "config.dat").string();
    Settings s;
    ASSERT_TRUE(WriteSettings(path, s));
    EXPECT_EQ(tavlin_test::ReadFile(path),
              "LANG=en\r\nMAXCODEX=1600\r\nMAXCODEY=1200\r\nWORKDLL=0\r\nCELLS=2\r\n"
              "ZOOM=OFF\r\nADAPT=ON\r\nBLOCK=400\r\n");

    s.WorkDll = -1;
    s.Zoom = true;
    s.Adapt = false;
    s.Lang = "ru";
    ASSERT_TRUE(WriteSettings(path, s));
    KeyTable table;
    Settings back;
    ASSERT_EQ(LoadSettings(path, table, back), 0);
    EXPECT_EQ(back.WorkDll, -1);
    EXPECT_TRUE(back.Zoom);
    EXPECT_FALSE(back.Adapt);
    EXPECT_EQ(back.Lang, "ru");
}

TEST(Settings, UnwritableFileIsReported) {
    TempDir dir;
    EXPECT_FALSE(WriteSettings((dir.Path() / "no" / "such" / "config.dat").string(), Settings{}));
}

// The working folder's data/ when it can be written (the build tree), else the user's own
// copy under $XDG_CONFIG_HOME/tavlin (an installed program; its data/ stands in here as an
// absent folder, since the tests may run as root, who can write anywhere).
TEST(Settings, UserFolderTakesOverWhereTheWorkingFolderIsNotWritable) {
    TempDir folder;
    const std::string base = folder.Path().string();
    const std::string workDir = base + "/work";
    std::filesystem::create_directories(workDir + "/data");
    const std::string config = base + "/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(SettingsFile(workDir), workDir + "/data/config.dat");
    EXPECT_EQ(SettingsFileForWriting(workDir), workDir + "/data/config.dat");

    const std::string installed = base + "/installed";
    EXPECT_EQ(SettingsFile(installed), installed + "/data/config.dat"); // no copy of one's own yet
    const std::string own = SettingsFileForWriting(installed);
    EXPECT_EQ(own, config + "/tavlin/config.dat");
    Settings changed;
    changed.Lang = "ru";
    ASSERT_TRUE(WriteSettings(own, changed));
    EXPECT_EQ(SettingsFile(installed), own);

    setenv("XDG_CONFIG_HOME", "relative/ignored", 1); // relative values are ignored
    setenv("HOME", base.c_str(), 1);
    EXPECT_EQ(UserSettingsFolder(), base + "/.config/tavlin");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFileForWriting(installed), base + "/.config/tavlin/config.dat");
}
