// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tavlin/work_dir.h"

using namespace tavlin;

TEST(WorkDir, OptionOverridesTheExecutableFolder) {
    const char* separate[] = {"tavlin", "--workdir", "/srv/reader/"};
    EXPECT_EQ(ResolveWorkDir(3, separate), "/srv/reader");
    const char* joined[] = {"tavlin", "-x", "--workdir=/opt/r"};
    EXPECT_EQ(ResolveWorkDir(3, joined), "/opt/r");
    const char* dangling[] = {"tavlin", "--workdir"};
    EXPECT_EQ(ResolveWorkDir(2, dangling), ExecutableDir());
}

TEST(WorkDir, DefaultIsTheFolderOfTheRunningProgram) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const char* none[] = {"tavlin"};
    EXPECT_EQ(ResolveWorkDir(1, none), self.parent_path().string());
}

TEST(WorkDir, BuildTreeFirstThenTheInstalledFolderThenTheProgramsOwn) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("tavlin-workdir-" + std::to_string(getpid()));
    const std::string bin = (root / "bin").string();
    fs::create_directories(bin);
    EXPECT_EQ(DefaultWorkDir(bin), bin); // nothing anywhere: the program says so from there
    fs::create_directories(InstalledWorkDir(bin) + "/dll");
    EXPECT_EQ(DefaultWorkDir(bin), InstalledWorkDir(bin));
    fs::create_directories(bin + "/dll"); // a build tree wins over an installation
    EXPECT_EQ(DefaultWorkDir(bin), bin);
    EXPECT_EQ(InstalledWorkDir(bin).rfind(bin + "/../", 0), 0u);
    fs::remove_all(root);
}
