// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tavlin/find_file.h"
#include "test_support.h"

using namespace tavlin;
using tavlin_test::TempDir;
using tavlin_test::WriteFile;
namespace fs = std::filesystem;

// Builds small folder trees in a TempDir and checks what FindFile collects from them in its
// constructor: bare names without folders, an Ok flag and a Count. The later tests push it to its
// limits with a missing folder, too many files, an overlong name and a link that leads back to its
// own folder.
TEST(FindFile, CollectsBareFileNamesDepthFirstSorted) {
    TempDir dir;
    WriteFile(dir.Path() / "zeta.so", "");
    WriteFile(dir.Path() / "sub" / "inner.so", "");
    WriteFile(dir.Path() / "sub" / "deeper" / "alpha.so", "");
    fs::create_directories(dir.Path() / "empty");
    const FindFile found(dir.Str());
    EXPECT_TRUE(found.Ok);
    ASSERT_EQ(found.Count, 3);
    EXPECT_EQ(found.Names, (std::vector<std::string>{"alpha.so", "inner.so", "zeta.so"}));
}

TEST(FindFile, MissingFolderIsNotOk) {
    TempDir dir;
    const FindFile found((dir.Path() / "nothing").string());
    EXPECT_FALSE(found.Ok);
    EXPECT_EQ(found.Count, 0);
}

TEST(FindFile, NeverGrowsPastItsTableOrSlots) {
    TempDir dir;
    for (int i = 0; i < FindFile::kCapacity + 5; ++i)
        WriteFile(dir.Path() / std::string("f").append(std::to_string(i)), "");
    WriteFile(dir.Path() / std::string(100, 'L'), ""); // longer than a name slot: ignored
    // The trailing slash checks that a folder may be given either way.
    const FindFile found(dir.Str() + "/");
    // Five files more than the table holds are dropped without an error; Count stops at the
    // capacity.
    EXPECT_EQ(found.Count, FindFile::kCapacity);
    EXPECT_EQ(static_cast<int>(found.Names.size()), FindFile::kCapacity);
    for (const std::string& name : found.Names)
        EXPECT_LE(name.size(), FindFile::kNameLength);
}

TEST(FindFile, FolderLinkLoopEnds) {
    TempDir dir;
    WriteFile(dir.Path() / "a" / "file.so", "");
    fs::create_directory_symlink(dir.Path() / "a", dir.Path() / "a" / "loop");
    const FindFile found(dir.Str());
    EXPECT_TRUE(found.Ok);
    // At least one, not exactly one: file.so may be met again through a/loop, and the test only
    // asks that the walk ends.
    EXPECT_GE(found.Count, 1);
    EXPECT_EQ(found.Names.front(), "file.so");
}
