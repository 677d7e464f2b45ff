#include <gtest/gtest.h>

#include <filesystem>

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
