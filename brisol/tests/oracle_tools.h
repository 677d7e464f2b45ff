// Test oracles: Debian's ZXingWriter draws reference symbols, ZXingReader checks ours.
// Files go to a per-process temporary folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "symbol_pictures.h"

namespace brisol::testing {

// Created on first use, removed with everything in it when the test program ends.
inline std::filesystem::path ScratchDir() {
    struct Scratch {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("brisol_tests_" + std::to_string(::getpid()));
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

// The module matrix ZXingWriter draws for the text (ecc: error-correction level 0-8, -1
// for the tool's default).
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

// Writes the rendered picture as a PGM (top row first) for ZXingReader.
inline std::string WritePgm(const Rendered& r, const std::string& name) {
    const auto path = ScratchDir() / (name + ".pgm");
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << r.width << " " << r.height << "\n255\n";
    for (int y = r.height - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(&r.pixels[static_cast<size_t>(y) * r.lineBytes]),
                  r.width);
    return path.string();
}

// The "Bytes:" line ZXingReader prints for a picture (hex bytes), empty when unread.
inline std::string ZxingBytes(const std::string& picture) {
    const std::string out = RunCommand("ZXingReader " + ShellQuote(picture) + " 2>/dev/null");
    const auto at = out.find("Bytes:");
    if (at == std::string::npos)
        return "";
    const auto end = out.find('\n', at);
    std::string hex = out.substr(at + 6, end - at - 6);
    hex.erase(0, hex.find_first_not_of(' '));
    hex.erase(hex.find_last_not_of(' ') + 1);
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

} // namespace brisol::testing
