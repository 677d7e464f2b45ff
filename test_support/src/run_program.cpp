// SPDX-License-Identifier: Apache-2.0
#include "test_support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "test_support/temp_folder.h"

extern char** environ;

namespace test_support {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> RunResult::OutLines() const {
    return Lines(Out);
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
    RunResult result;
    if (argv.empty())
        return result;
    TempFolder io("tavlin-run");
    const std::string inPath = io.Write("in", input), outPath = io / "out", errPath = io / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.Status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.Out = ReadFile(outPath);
    result.Err = ReadFile(errPath);
    return result;
}

bool ToolAvailable(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::string> ZXingReaderBytes(const std::string& picture) {
    const RunResult run = RunProgram({"ZXingReader", picture});
    const auto at = run.Out.find("Bytes:");
    if (run.Status != 0 || at == std::string::npos)
        return std::nullopt;
    const auto end = run.Out.find('\n', at);
    std::string bytes;
    int high = -1;
    for (char c : run.Out.substr(at + 6, end - at - 6)) {
        const int digit = HexDigit(c);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

std::optional<std::string> DmtxreadBytes(const std::string& picture) {
    const RunResult run = RunProgram({"dmtxread", "-N1", picture});
    if (run.Status != 0 || run.Out.empty())
        return std::nullopt;
    return run.Out;
}

std::optional<OracleMatrix> ZXingWriterMatrix(const std::string& format, const std::string& text,
                                              int ecc) {
    static const TempFolder folder("zxingwriter");
    static int serial = 0;
    const std::string svg = folder / ("symbol" + std::to_string(serial++) + ".svg");
    std::vector<std::string> argv = {"ZXingWriter", "-margin", "0", "-size", "1x1"};
    if (ecc >= 0)
        argv.insert(argv.end(), {"-ecc", std::to_string(ecc)});
    argv.insert(argv.end(), {format, text, svg});
    if (RunProgram(argv).Status != 0)
        return std::nullopt;
    // One "Mx,yh1v1h-1z" square per dark module inside a viewBox of the symbol's size.
    const std::string drawing = ReadFile(svg);
    std::smatch box;
    if (!std::regex_search(drawing, box, std::regex(R"(viewBox="0 0 (\d+) (\d+)\")")))
        return std::nullopt;
    OracleMatrix matrix;
    matrix.Size = std::stoi(box[1]);
    matrix.Modules.assign(static_cast<size_t>(matrix.Size) * matrix.Size, 0);
    const std::regex square(R"(M(\d+),(\d+)h1v1h-1z)");
    for (auto it = std::sregex_iterator(drawing.begin(), drawing.end(), square);
         it != std::sregex_iterator(); ++it) {
        const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]);
        if (x < matrix.Size && y < matrix.Size)
            matrix.Modules[static_cast<size_t>(y) * matrix.Size + x] = 1;
    }
    return matrix;
}

} // namespace test_support
