// The desktop program started as a process: what it answers without a window.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "test_support.h"

using namespace tavlin_test;

namespace {

struct Answer {
    int Status = -1;
    std::string Out; // standard output and standard error together
};

// Runs the program with arguments already quoted for the shell; no display is offered, so a
// program that opened its window instead of answering fails to start.
Answer RunProgram(const std::string& arguments) {
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 '" +
        std::string(TAVLIN_BIN_DIR) + "/tavlin' " + arguments + " 2>&1";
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

} // namespace

TEST(ProgramOptions, HelpAndVersionPrintWithoutAWindow) {
    const Answer version = RunProgram("--version");
    EXPECT_EQ(version.Status, 0) << version.Out;
    EXPECT_EQ(version.Out, "tavlin 1.010\n");
    const Answer help = RunProgram("--help");
    EXPECT_EQ(help.Status, 0) << help.Out;
    for (const char* option : {"--workdir", "--screenshot", "--version"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
}

TEST(ProgramOptions, MissingWorkingFolderIsRefusedWithItsName) {
    const Answer answer = RunProgram("--workdir /nonexistent/tavlin-folder");
    EXPECT_EQ(answer.Status, 2) << answer.Out;
    EXPECT_NE(answer.Out.find("/nonexistent/tavlin-folder"), std::string::npos) << answer.Out;
}
