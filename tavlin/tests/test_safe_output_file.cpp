// SPDX-License-Identifier: Apache-2.0
// Output files: planted names and links in the folder are never followed, the replaced file's
// mode is kept, and a failed write leaves the old file and no temporary behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tavlin/safe_output_file.h"
#include "test_support.h"

using namespace tavlin;
using tavlin_test::TempDir;

namespace {

StreamWriter Bytes(std::string text) {
    return [text](std::FILE* stream) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? std::string()
                                                                               : "short write";
    };
}

std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SafeOutputFile, PlantedLinksAreNotFollowed) {
    TempDir dir;
    const std::string victim = (dir.Path() / "victim").string();
    tavlin_test::WriteFile(victim, "secret");
    ::chmod(victim.c_str(), 0600);
    const std::string out = (dir.Path() / "label.svg").string();
    // The names a process-id scheme would pick next, each a link to the victim.
    for (int pid = getpid(); pid < getpid() + 50; ++pid)
        ASSERT_EQ(::symlink(victim.c_str(), (out + ".part" + std::to_string(pid)).c_str()), 0);
    ASSERT_EQ(WriteFileSafely(out, Bytes("<svg/>")), "");
    EXPECT_EQ(tavlin_test::ReadFile(out), "<svg/>");
    EXPECT_EQ(tavlin_test::ReadFile(victim), "secret");
    EXPECT_EQ(ModeOf(victim), 0600u);
    EXPECT_EQ(Names(dir).size(), 52u); // the links, the victim and the output; no temporary
}

TEST(SafeOutputFile, ReplacedFileKeepsItsMode) {
    TempDir dir;
    const std::string out = (dir.Path() / "out.png").string();
    ASSERT_EQ(WriteFileSafely(out, Bytes("one")), "");
    const mode_t umask = ::umask(022);
    ::umask(umask);
    EXPECT_EQ(ModeOf(out), 0666u & ~umask); // a new file's mode
    for (const mode_t mode : {0600, 0640, 0755}) {
        ::chmod(out.c_str(), mode);
        ASSERT_EQ(WriteFileSafely(out, Bytes("two")), "");
        EXPECT_EQ(ModeOf(out), mode);
        EXPECT_EQ(tavlin_test::ReadFile(out), "two");
    }
}

TEST(SafeOutputFile, FailuresLeaveTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string out = (dir.Path() / "out.bmp").string();
    tavlin_test::WriteFile(out, "old");
    EXPECT_EQ(WriteFileSafely(out, [](std::FILE*) { return std::string("drawing failed"); }),
              "drawing failed");
    EXPECT_NE(WriteFileSafely((dir.Path() / "missing" / "x.bmp").string(), Bytes("x")), "");
    EXPECT_NE(WriteFileSafely("", Bytes("x")), "");
    // A write that fails in the file system (here the file size limit) is seen even when the
    // writer does not look: the stream's error is checked at the end.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit small{4096, 4096};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::string error = WriteFileSafely(out, [](std::FILE* stream) {
            const std::string big(1 << 20, 'x');
            std::fwrite(big.data(), 1, big.size(), stream);
            return std::string();
        });
        _exit(error == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tavlin_test::ReadFile(out), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.bmp"});
}

} // namespace
