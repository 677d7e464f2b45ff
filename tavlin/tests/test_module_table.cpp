// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tavlin/module_table.h"
#include "test_support.h"

using namespace tavlin;
using tavlin_test::AddModule;
using tavlin_test::TempDir;
using tavlin_test::TestModule;
using tavlin_test::WriteFile;
namespace fs = std::filesystem;

TEST(ModuleTable, EmptyOrMissingDllFolderGivesNoEntries) {
    TempDir dir;
    ModuleTable modules;
    modules.Discover(dir.Str(), 0);
    EXPECT_EQ(modules.ModuleCount, 0);
    EXPECT_EQ(modules.ActiveModule, -1);
    // The first Discover ran with no dll folder at all; this one finds the folder but nothing in
    // it. Both must end with no entries and no error.
    fs::create_directories(dir.Path() / "dll");
    modules.Discover(dir.Str(), 0);
    EXPECT_EQ(modules.ModuleCount, 0);
}

TEST(ModuleTable, TakesFirstTenSortedNamesAndActivatesWorkDll) {
    TempDir dir;
    // Makes ma.so to ml.so, two more than the table holds, so mk.so and ml.so are left out. Index
    // 2 is then mc.so.
    for (int i = 0; i < 12; ++i)
        AddModule(dir.Path(), TestModule("fake_reader"),
                  std::string("m").append(1, char('a' + i)).append(".so"));
    ModuleTable modules;
    modules.Discover(dir.Str(), 2);
    ASSERT_EQ(modules.ModuleCount, ModuleTable::kMaxModules);
    EXPECT_EQ(modules.ModuleNames[0], "ma.so");
    EXPECT_EQ(modules.ModuleNames[9], "mj.so");
    EXPECT_EQ(modules.ActiveModule, 2);
    for (int i = 0; i < modules.ModuleCount; ++i) {
        EXPECT_TRUE(modules.ModuleLoaded[i]);
        EXPECT_EQ(modules.ModuleActive[i], i == 2);
        EXPECT_EQ(modules.ModuleVersions[i], 2000);
        EXPECT_EQ(modules.ModuleInfos[i], "Stand-in reader for tests.");
    }
    // The "ON - " prefix marks the active entry only; other lines are the bare file name.
    EXPECT_EQ(modules.ListLine(2), "ON - mc.so");
    EXPECT_EQ(modules.ListLine(3), "md.so");
}

TEST(ModuleTable, WorkDllNamingNoLoadedEntryLeavesNoneActive) {
    TempDir dir;
    // A file that can't be loaded still takes its place in the sorted list: a_broken.so is entry 0
    // and b_good.so entry 1. Dropping it would shift the numbers that WORKDLL refers to.
    WriteFile(dir.Path() / "dll" / "a_broken.so", "not a library");
    AddModule(dir.Path(), TestModule("fake_reader"), "b_good.so");
    // -1 and 5 lie outside the two entries, and 0 names the one that failed to load. None of them
    // may fall back to the good module at 1.
    for (const int workDll : {-1, 0, 5}) {
        ModuleTable modules;
        modules.Discover(dir.Str(), workDll);
        EXPECT_EQ(modules.ActiveModule, -1) << workDll;
        EXPECT_EQ(modules.ModuleCount, 2);
    }
    ModuleTable modules;
    modules.Discover(dir.Str(), 1);
    EXPECT_FALSE(modules.ModuleLoaded[0]);
    EXPECT_EQ(modules.ModuleNames[0], "a_broken.so");
    EXPECT_TRUE(modules.ModuleLoaded[1]);
    EXPECT_EQ(modules.ActiveModule, 1);
    EXPECT_NE(modules.Lookup(1, contract::kRecognize), nullptr);
    EXPECT_FALSE(modules.MakeActive(0)); // not loaded
    // The refused switch leaves the earlier choice in force.
    EXPECT_EQ(modules.ActiveModule, 1);
}

TEST(ModuleTable, ModuleInSubfolderIsLoadedFromDllItselfAndFails) {
    TempDir dir;
    fs::create_directories(dir.Path() / "dll" / "sub");
    // The search goes into subfolders but keeps only the file name, so loading looks for
    // dll/nested.so, which doesn't exist. The entry stays listed as not loaded, and WORKDLL 0
    // can't activate it.
    fs::create_symlink(TestModule("fake_reader"), dir.Path() / "dll" / "sub" / "nested.so");
    ModuleTable modules;
    modules.Discover(dir.Str(), 0);
    ASSERT_EQ(modules.ModuleCount, 1);
    EXPECT_EQ(modules.ModuleNames[0], "nested.so");
    EXPECT_FALSE(modules.ModuleLoaded[0]);
    EXPECT_EQ(modules.ActiveModule, -1);
}

TEST(ModuleTable, MissingVersionAndInfoAndSwitchingActiveEntry) {
    TempDir dir;
    // Any loadable library without the exports stands for a module that lacks them.
    AddModule(dir.Path(), fs::path(TAVLIN_BIN_DIR) / "liblisomat.so", "a_plain.so");
    // The a_ and b_ prefixes fix the sorted order, so the checks can rely on the plain library
    // being entry 0 and this one entry 1.
    AddModule(dir.Path(), TestModule("old_format_reader"), "b_old.so");
    ModuleTable modules;
    modules.Discover(dir.Str(), 0);
    ASSERT_EQ(modules.ModuleCount, 2);
    // -1 stands for a missing version export and "" for a missing info text; neither keeps the
    // module out of the table.
    EXPECT_EQ(modules.ModuleVersions[0], -1);
    EXPECT_EQ(modules.ModuleInfos[0], "");
    EXPECT_EQ(modules.ModuleVersions[1], 500);
    EXPECT_EQ(modules.ModuleInfos[1], ""); // no Info export
    // Switching must also clear the flag of the entry active before, so that ModuleActive never
    // marks two.
    EXPECT_TRUE(modules.MakeActive(1));
    EXPECT_FALSE(modules.ModuleActive[0]);
    EXPECT_TRUE(modules.ModuleActive[1]);
    modules.FreeModules();
    EXPECT_FALSE(modules.ModuleLoaded[1]);
    EXPECT_EQ(modules.ActiveModule, 1); // still stored as WORKDLL at exit
    // After FreeModules a lookup has to give null, since a pointer into an unloaded library would
    // crash when called.
    EXPECT_EQ(modules.Lookup(1, contract::kRecognize), nullptr);
}
