// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "tavlin/settings.h"
#include "tavlin/work_dir.h"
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
    // Key "LANG " is not LANG: the language is missing and keeps its default.
    EXPECT_EQ(LoadFrom("LANG = ru\n").Lang, "en");
    EXPECT_EQ(LoadFrom("LANG=ru\nLANG=en\n").Lang, "ru");
}

// A key the file lacks keeps its default and is written back as the default, so that a file
// of a few lines never turns into limits of 0 that refuse every picture and every symbol.
TEST(Settings, MissingKeysKeepTheirDefaultsAndAreWrittenBackSo) {
    const Settings s = LoadFrom("LANG=ru\nADAPT=OFF\n");
    EXPECT_EQ(s.Lang, "ru");
    EXPECT_FALSE(s.Adapt);
    EXPECT_EQ(FormatSettings(s), "LANG=ru\r\nMAXCODEX=1600\r\nMAXCODEY=1200\r\nWORKDLL=0\r\n"
                                 "CELLS=2\r\nZOOM=OFF\r\nADAPT=OFF\r\nBLOCK=400\r\n");
    EXPECT_EQ(LoadFrom("MAXCODEX=5\n").Lang, "en");
    EXPECT_EQ(LoadFrom("").Cells, 2);
    EXPECT_EQ(LoadFrom("CELLS=\n").Cells, 0); // a key present with no value still reads as 0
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

// The file is replaced whole: no temporary file stays beside it, a file that cannot be
// replaced keeps its bytes, and the file stays readable by others.
TEST(Settings, WritingReplacesTheFileWholeOrNotAtAll) {
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "config.dat";
    WriteFile(path, "LANG=ru\n");
    ASSERT_TRUE(WriteSettings(path.string(), Settings{}));
    EXPECT_EQ(tavlin_test::ReadFile(path.string()).substr(0, 9), "LANG=en\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    // A folder in the file's place cannot be renamed over: the write fails and leaves nothing.
    const std::filesystem::path blocked = dir.Path() / "blocked";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_FALSE(WriteSettings(blocked.string(), Settings{}));
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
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

// An installation's working folder belongs to the package even when the user may write it (as
// root does): the settings go to the user's folder all the same, and are read back from there.
TEST(Settings, InstalledWorkingFolderIsNeverWrittenEvenWhenWritable) {
    TempDir folder;
    const std::filesystem::path bin = folder.Path() / "prefix" / "bin";
    std::filesystem::create_directories(bin);
    const std::string installed =
        std::filesystem::weakly_canonical(std::filesystem::path(InstalledWorkDir(bin.string())))
            .string();
    std::filesystem::create_directories(installed + "/data");
    WriteFile(installed + "/data/config.dat", "LANG=en\n");
    const std::string config = (folder.Path() / "config").string();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_FALSE(IsInstalledWorkDir(installed)); // no installed program beside it yet
    EXPECT_EQ(SettingsFileForWriting(installed), installed + "/data/config.dat");

    WriteFile(bin / "tavlin-cli", "#!/bin/sh\n");
    std::filesystem::permissions(bin / "tavlin-cli", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    EXPECT_TRUE(IsInstalledWorkDir(installed));
    const std::string own = SettingsFileForWriting(installed);
    EXPECT_EQ(own, config + "/tavlin/config.dat");
    EXPECT_EQ(SettingsFile(installed), installed + "/data/config.dat"); // shipped until written
    ASSERT_TRUE(WriteSettings(own, Settings{}));
    EXPECT_EQ(SettingsFile(installed), own);
    EXPECT_EQ(tavlin_test::ReadFile(installed + "/data/config.dat"), "LANG=en\n");
    unsetenv("XDG_CONFIG_HOME");
}
