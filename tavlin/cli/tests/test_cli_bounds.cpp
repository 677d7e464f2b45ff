// SPDX-License-Identifier: Apache-2.0
// What comes from outside is bounded and what goes out is checked: texts too long or not
// UTF-8, drawings too large, and results that cannot be written to standard output.
#include <gtest/gtest.h>

#include <chrono>

#include "cli_test_support.h"

using namespace clitest;

namespace {

// Runs tavlin-cli with standard output on path (opened for writing), standard error collected.
RunResult RunWithOutputOn(const std::vector<std::string>& args, const std::string& path) {
    TempDir dir;
    const std::string err = dir / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<std::string> all{kCli};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    RunResult result;
    if (posix_spawn(&child, kCli.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.Err = ReadFile(err);
    return result;
}

TEST(CliBounds, LostStandardOutputFailsTheRun) {
    const std::vector<std::string> commands[] = {
        {"recognize", "--json", kSample.string()},
        {"recognize", kSample.string(), kSample.string()},
        {"modules", "--json"},
        {"--version"},
        {"encode", "--help"},
    };
    for (const auto& args : commands) {
        const RunResult run = RunWithOutputOn(args, "/dev/full");
        EXPECT_EQ(run.Status, 2) << args[0];
        EXPECT_NE(run.Err.find("cannot write the standard output: No space left on device"),
                  std::string::npos)
            << run.Err;
    }
    // The same runs with somewhere to write succeed.
    EXPECT_EQ(RunWithOutputOn(commands[0], "/dev/null").Status, 0);
}

TEST(CliBounds, EncodeRefusesEndlessInputAtOnce) {
    TempDir dir;
    const std::string out = dir / "big.png";
    // Ten megabytes of digits: refused after reading a few kilobytes, not after encoding.
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = RunCli({"encode", "-o", out, "-"}, std::string(10 << 20, '7'));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("too long"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_LT(seconds.count(), 20.0) << "the whole input was encoded"; // 27 s when it was
    // The longest text that fits still does: 3,116 digits in a 144 x 144 symbol.
    EXPECT_EQ(RunCli({"encode", "-o", out, "-"}, std::string(3116, '7')).Status, 0);
}

TEST(CliBounds, EncodeRefusesInvalidUtf8UnlessRaw) {
    TempDir dir;
    const std::string out = dir / "t.png";
    const struct {
        std::string Text;
        const char* Said;
    } cases[] = {
        {"ab\xFF", "byte FF at offset 2"},
        {"\xED\xA0\x80", "byte ED at offset 0"},     // a surrogate
        {"x\xC0\xAF", "byte C0 at offset 1"},        // an overlong '/'
        {"\xF4\x90\x80\x80", "byte F4 at offset 0"}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        const RunResult run = RunCli({"encode", "-o", out, "-"}, c.Text);
        EXPECT_EQ(run.Status, 2) << c.Said;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(RunCli({"encode", "--raw", "-o", out, "-"}, c.Text).Status, 0) << c.Said;
        fs::remove(out);
    }
}

TEST(CliBounds, DrawingsLargerThanTheLimitAreRefused) {
    TempDir dir;
    for (const char* name : {"big.bmp", "big.png"}) {
        const std::string out = dir / name;
        const RunResult run = RunCli({"encode", "--module-size", "100", "--quiet-zone", "100", "-o",
                                      out, std::string(3000, '5')});
        EXPECT_EQ(run.Status, 2) << name;
        EXPECT_NE(run.Err.find("megapixels"), std::string::npos) << run.Err;
        EXPECT_TRUE(fs::is_empty(dir.Path())) << name;
    }
    // An SVG holds modules, not pixels: it is written at any module size.
    EXPECT_EQ(RunCli({"encode", "--module-size", "100", "--quiet-zone", "100", "-o",
                      dir / "big.svg", std::string(3000, '5')})
                  .Status,
              0);
}

} // namespace
