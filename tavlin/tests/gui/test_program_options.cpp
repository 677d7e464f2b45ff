// SPDX-License-Identifier: Apache-2.0
// The desktop program's command line: parsed in-process, and the program started as a process
// for what it answers without a window and for the picture it opens at start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QImage>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "program_options.h"
#include "test_support.h"

using namespace tavlin_test;
using Action = tavlin::ProgramOptions::Action;

namespace {

struct Answer {
    int Status = -1;
    std::string Out; // what the redirection in the command sends into the pipe
};

// Runs the program with arguments already quoted for the shell. redirection decides which
// stream is captured; environment is prefixed to the command.
Answer RunProgram(
    const std::string& arguments, const std::string& redirection = "2>&1",
    const std::string& environment = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb") {
    const std::string command = environment + " timeout 20 '" + std::string(TAVLIN_BIN_DIR) +
                                "/tavlin' " + arguments + " " + redirection;
    Answer answer;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return answer;
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        answer.Out.append(buffer.data(), got);
    const int status = pclose(pipe);
    answer.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
}

tavlin::ProgramOptions Parse(const std::vector<const char*>& args) {
    return tavlin::ParseProgramOptions(args);
}

// Pixels darker than the window's own text and frames are mostly a picture's dark modules.
int BlackPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 20;
    return count;
}

} // namespace

TEST(ProgramOptions, ParsesFilesOwnOptionsAndQtOptions) {
    struct Case {
        const char* Name;
        std::vector<const char*> Args;
        Action Chosen;
        std::vector<std::string> Files;
        std::string Screenshot;
    };
    const Case cases[] = {
        {"nothing starts the window", {}, Action::Run, {}, ""},
        {"files in order", {"a.png", "b.jpg"}, Action::Run, {"a.png", "b.jpg"}, ""},
        {"workdir value is not a file", {"--workdir", "w", "a.png"}, Action::Run, {"a.png"}, ""},
        {"workdir=", {"--workdir=w", "a.png"}, Action::Run, {"a.png"}, ""},
        {"screenshot value", {"--screenshot", "s.png", "a.png"}, Action::Run, {"a.png"}, "s.png"},
        {"screenshot=", {"--screenshot=s.png"}, Action::Run, {}, "s.png"},
        {"Qt option values are not files",
         {"-platform", "offscreen", "-style", "fusion", "a.png", "--reverse", "-session", "x"},
         Action::Run,
         {"a.png"},
         ""},
        {"Qt's = forms",
         {"-style=fusion", "--stylesheet=s.qss", "a.png"},
         Action::Run,
         {"a.png"},
         ""},
        {"lone dash is a file", {"-"}, Action::Run, {"-"}, ""},
        {"after -- everything is a file",
         {"--", "-x.png", "--help"},
         Action::Run,
         {"-x.png", "--help"},
         ""},
        {"help", {"a.png", "--help"}, Action::Help, {}, ""},
        {"short help", {"-h"}, Action::Help, {}, ""},
        {"version", {"--version"}, Action::Version, {}, ""},
        {"unknown long option", {"--bogus"}, Action::Refuse, {}, ""},
        {"unknown short option", {"-x", "a.png"}, Action::Refuse, {}, ""},
        {"own option with = it does not take", {"--help=1"}, Action::Refuse, {}, ""},
        {"Qt option without its value", {"-platform"}, Action::Refuse, {}, ""},
        {"Qt flag with a value", {"-reverse=1"}, Action::Refuse, {}, ""},
        {"Qt option = form it does not read", {"-platform=offscreen"}, Action::Refuse, {}, ""},
        {"own option without its value", {"a.png", "--workdir"}, Action::Refuse, {}, ""},
    };
    for (const Case& c : cases) {
        const tavlin::ProgramOptions options = Parse(c.Args);
        EXPECT_EQ(options.Chosen, c.Chosen) << c.Name;
        if (c.Chosen == Action::Refuse) {
            EXPECT_FALSE(options.Problem.empty()) << c.Name;
        }
        if (c.Chosen != Action::Run)
            continue;
        EXPECT_EQ(options.Files, c.Files) << c.Name;
        EXPECT_EQ(options.Screenshot, c.Screenshot) << c.Name;
    }
    EXPECT_NE(Parse({"--bogus"}).Problem.find("--bogus"), std::string::npos);
    EXPECT_NE(Parse({"--workdir"}).Problem.find("needs a value"), std::string::npos);
}

TEST(ProgramOptions, HelpAndVersionPrintWithoutAWindow) {
    const Answer version = RunProgram("--version");
    EXPECT_EQ(version.Status, 0) << version.Out;
    EXPECT_EQ(version.Out, "tavlin 1.010\n");
    const Answer help = RunProgram("--help");
    EXPECT_EQ(help.Status, 0) << help.Out;
    for (const char* option : {"--workdir", "--screenshot", "--version", "FILE"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
}

TEST(ProgramOptions, UnknownOptionIsRefusedWithUsageOnStandardError) {
    // Without a display: a program that opened its window instead would fail differently.
    const Answer refused = RunProgram("--bogus a.png", "2>&1 >/dev/null");
    EXPECT_EQ(refused.Status, 2) << refused.Out;
    EXPECT_NE(refused.Out.find("--bogus"), std::string::npos) << refused.Out;
    EXPECT_NE(refused.Out.find("Usage: tavlin"), std::string::npos) << refused.Out;
    EXPECT_EQ(RunProgram("--bogus", "2>/dev/null").Out, "") << "nothing on standard output";
}

TEST(ProgramOptions, MissingWorkingFolderIsRefusedWithItsName) {
    const Answer answer = RunProgram("--workdir /nonexistent/tavlin-folder");
    EXPECT_EQ(answer.Status, 2) << answer.Out;
    EXPECT_NE(answer.Out.find("/nonexistent/tavlin-folder"), std::string::npos) << answer.Out;
}

// "Open with" starts the program with the picture's path: the window must show it on the left.
TEST(ProgramOptions, FileOnTheCommandLineIsOpened) {
    TempDir dir;
    const fs::path bin(TAVLIN_BIN_DIR);
    // The program rewrites its settings when it closes: a copy of data/, the real modules.
    fs::copy(bin / "data", dir.Path() / "data", fs::copy_options::recursive);
    fs::copy(bin / "help", dir.Path() / "help", fs::copy_options::recursive);
    fs::create_directory_symlink(bin / "dll", dir.Path() / "dll");
    const std::string sample = std::string(TAVLIN_SOURCE_DIR) + "/samples/hello-datamatrix.png";
    const std::string common = "-platform offscreen --workdir '" + dir.Str() + "' --screenshot ";
    const fs::path empty = dir.Path() / "empty.png";
    const fs::path opened = dir.Path() / "opened.png";
    const std::string environment = "env -u DISPLAY -u WAYLAND_DISPLAY";
    ASSERT_EQ(RunProgram(common + "'" + empty.string() + "'", "2>&1", environment).Status, 0);
    const Answer answer =
        RunProgram(common + "'" + opened.string() + "' '" + sample + "'", "2>&1", environment);
    ASSERT_EQ(answer.Status, 0) << answer.Out;
    const QImage before(QString::fromStdString(empty.string()));
    const QImage after(QString::fromStdString(opened.string()));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // The sample's dark modules cover thousands of pixels however the view scales them.
    EXPECT_GT(BlackPixels(after), BlackPixels(before) + 3000);
}
