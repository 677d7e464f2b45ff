// Test oracles: Debian's ZXingWriter draws reference symbols (read back as module matrices
// from its SVG output), ZXingReader reads pictures of ours. Files go to a per-process
// temporary folder removed when the test program ends.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "aztec.h"

namespace aztec::testing {

inline std::filesystem::path ScratchDir() {
    struct Scratch {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("aztec_tests_" + std::to_string(::getpid()));
        Scratch() { std::filesystem::create_directories(dir); }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    };
    static const Scratch scratch;
    return scratch.dir;
}

inline bool ToolAvailable(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The module matrix of an SVG written with "-margin 0 -size 1x1" (one unit per module).
inline ModuleMatrix ReadModuleSvg(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::smatch box;
    if (!std::regex_search(text, box, std::regex(R"(viewBox="0 0 (\d+) (\d+)\")")))
        throw std::runtime_error("no viewBox in " + path);
    ModuleMatrix m;
    m.size = std::stoi(box[1]);
    m.modules.assign(static_cast<size_t>(m.size) * m.size, 0);
    const std::regex cell(R"(M(\d+),(\d+)h1v1h-1z)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), cell);
         it != std::sregex_iterator(); ++it)
        m.Set(std::stoi((*it)[1]), std::stoi((*it)[2]), 1);
    return m;
}

// The module matrix ZXingWriter draws for the text (ecc: its level 0-8, -1 for its default).
inline ModuleMatrix ZxingAztec(const std::string& text, int ecc = -1) {
    static int serial = 0;
    const auto path = ScratchDir() / ("zx" + std::to_string(serial++) + ".svg");
    std::string command = "ZXingWriter -margin 0 -size 1x1 ";
    if (ecc >= 0)
        command += "-ecc " + std::to_string(ecc) + " ";
    command += "Aztec " + ShellQuote(text) + " " + path.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ZXingWriter failed: " + command);
    return ReadModuleSvg(path.string());
}

// Draws a matrix as a PGM picture (dark modules black) with a quiet zone, for ZXingReader.
inline std::string WritePgm(const ModuleMatrix& m, const std::string& name, int moduleSize = 3,
                            int margin = 3) {
    const auto path = ScratchDir() / (name + ".pgm");
    const int side = (m.size + 2 * margin) * moduleSize;
    std::string pixels(static_cast<size_t>(side) * side, '\xff');
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x)
            if (m.At(x, y))
                for (int yy = 0; yy < moduleSize; ++yy)
                    for (int xx = 0; xx < moduleSize; ++xx)
                        pixels[static_cast<size_t>((margin + y) * moduleSize + yy) * side +
                               static_cast<size_t>((margin + x) * moduleSize + xx)] = '\0';
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << side << " " << side << "\n255\n" << pixels;
    return path.string();
}

// The "Bytes:" line ZXingReader prints for a picture (hex bytes), empty when unread.
inline std::string ZxingBytes(const std::string& picture) {
    const std::string out = RunCommand("ZXingReader " + ShellQuote(picture) + " 2>/dev/null");
    const auto at = out.find("Bytes:");
    if (at == std::string::npos)
        return "";
    std::string hex;
    for (size_t i = at + 6; i < out.size() && out[i] != '\n'; ++i)
        if (out[i] != ' ' || (!hex.empty() && i + 1 < out.size() && out[i + 1] != '\n'))
            hex += out[i];
    return hex;
}

inline std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X", c);
        if (!out.empty())
            out += ' ';
        out += b;
    }
    return out;
}

} // namespace aztec::testing
