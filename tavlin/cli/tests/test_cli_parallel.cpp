// SPDX-License-Identifier: Apache-2.0
// The README's recipe for spreading a batch over machines with GNU parallel, run on this
// machine with two job slots: the merged JSON lines equal one local run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "cli_test_support.h"
#include "test_support/corpus.h"

using namespace clitest;

namespace {

std::string WithoutMs(const std::string& out) {
    return std::regex_replace(out, std::regex(R"("ms":[0-9.]+)"), "\"ms\":0");
}

// Runs a shell command line; its standard output, or nullopt when it did not run to its end.
// parallel's own exit status counts the jobs that failed, and a job fails whenever one of
// its pictures is not read: the output is what tells.
std::optional<std::string> Shell(const TempDir& dir, const std::string& command) {
    const std::string out = dir / "shell.out";
    const std::string line = command + " > '" + out + "' 2> '" + (dir / "shell.err") + "'";
    const int status = std::system(line.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) >= 101)
        return std::nullopt; // 101 and above: parallel itself failed
    return ReadFile(out);
}

bool HaveParallel() {
    return std::system("parallel --version > /dev/null 2>&1") == 0;
}

} // namespace

TEST(CliParallel, RecipeOverTwoLocalSlotsMergesToTheLocalRun) {
    if (!HaveParallel())
        GTEST_SKIP() << "GNU parallel is not installed (scripts/bootstrap installs it)";
    std::vector<std::string> pictures;
    for (const char* folder : {"datamatrix", "aztec"})
        for (const auto& sample : test_support::CorpusSamples(test_support::CorpusFolder(folder)))
            pictures.push_back(sample.Picture.string());
    if (pictures.empty())
        pictures = {kSample.string()};
    pictures.resize(std::min<std::size_t>(pictures.size(), 24));
    TempDir dir;
    std::string list;
    for (const std::string& picture : pictures)
        list += picture + "\n";
    list += dir / "missing.png" + std::string("\n"); // a bad file travels like the others
    WriteFile(dir / "list.txt", list);

    std::vector<std::string> args{"recognize", "--json", "--files-from", dir / "list.txt"};
    const RunResult local = RunCli(args);
    ASSERT_EQ(local.OutLines().size(), pictures.size() + 1) << local.Err;

    // Shared storage: the list is cut into pieces of 5 lines, each piece read by one job.
    const auto piped =
        Shell(dir, "parallel --sshlogin 2/: --pipe -N 5 -k '" + kCli +
                       "' recognize --json --files-from - < '" + (dir / "list.txt") + "'");
    ASSERT_TRUE(piped.has_value()) << ReadFile(dir / "shell.err");
    EXPECT_EQ(WithoutMs(*piped), WithoutMs(local.Out));

    // Files handed over one group at a time (with --transferfile on remote hosts).
    const auto grouped =
        Shell(dir, "parallel --sshlogin 2/: --transferfile {} --cleanup -k -N 4 '" + kCli +
                       "' recognize --json {} :::: '" + (dir / "list.txt") + "'");
    ASSERT_TRUE(grouped.has_value()) << ReadFile(dir / "shell.err");
    EXPECT_EQ(WithoutMs(*grouped), WithoutMs(local.Out));
}
