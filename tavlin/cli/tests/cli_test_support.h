// Running tavlin-cli from tests, reading its JSON lines, and making test pictures.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "tavlin/bitmap_file.h"
#include "tavlin/picture.h"
#include "test_support/run_program.h"
#include "test_support/temp_folder.h"

namespace clitest {

namespace fs = std::filesystem;

inline const std::string kCli = TAVLIN_BIN_DIR "/tavlin-cli";
inline const fs::path kCorpus = TAVLIN_CORPUS_DIR;
inline const fs::path kSample = fs::path(TAVLIN_SOURCE_DIR) / "samples/hello-datamatrix.png";

using test_support::Lines;
using test_support::ReadFile;
using test_support::RunResult;
using TempDir = test_support::TempFolder;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    test_support::WriteFile(path, bytes);
}

// Runs tavlin-cli with args; standard input from input, outputs collected through files so
// that neither stream can fill up and stall the program.
inline RunResult RunCli(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv{kCli};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, input);
}

// A JSON value, as far as the program's output needs: null, bool, number, string, array,
// object. Parse rejects anything that is not exactly one well-formed value.
struct Json {
    std::variant<std::nullptr_t, bool, double, std::string, std::vector<Json>,
                 std::map<std::string, Json>>
        Value;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(Value); }
    double Number() const { return std::get<double>(Value); }
    const std::string& String() const { return std::get<std::string>(Value); }
    const std::vector<Json>& Array() const { return std::get<std::vector<Json>>(Value); }
    const std::map<std::string, Json>& Object() const {
        return std::get<std::map<std::string, Json>>(Value);
    }
    const Json& operator[](const std::string& key) const { return Object().at(key); }

    static std::optional<Json> Parse(const std::string& text) {
        std::size_t at = 0;
        auto value = ParseValue(text, at);
        SkipSpace(text, at);
        if (!value || at != text.size())
            return std::nullopt;
        return value;
    }

  private:
    static void SkipSpace(const std::string& t, std::size_t& at) {
        while (at < t.size() && (t[at] == ' ' || t[at] == '\t' || t[at] == '\n' || t[at] == '\r'))
            ++at;
    }
    static bool Literal(const std::string& t, std::size_t& at, const char* word) {
        const std::string w = word;
        if (t.compare(at, w.size(), w) != 0)
            return false;
        at += w.size();
        return true;
    }
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    static std::optional<std::string> ParseString(const std::string& t, std::size_t& at) {
        std::string out;
        if (t[at++] != '"')
            return std::nullopt;
        while (at < t.size() && t[at] != '"') {
            const unsigned char c = static_cast<unsigned char>(t[at++]);
            if (c < 0x20)
                return std::nullopt; // control characters must be escaped
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at >= t.size())
                return std::nullopt;
            const char e = t[at++];
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const auto k = simple.find(e); k != std::string::npos) {
                out += meaning[k];
            } else if (e == 'u' && at + 4 <= t.size()) {
                AppendUtf8(out, static_cast<unsigned>(std::stoul(t.substr(at, 4), nullptr, 16)));
                at += 4;
            } else {
                return std::nullopt;
            }
        }
        if (at >= t.size())
            return std::nullopt;
        ++at;
        return out;
    }
    static std::optional<Json> ParseValue(const std::string& t, std::size_t& at) {
        SkipSpace(t, at);
        if (at >= t.size())
            return std::nullopt;
        const char c = t[at];
        if (Literal(t, at, "null"))
            return Json{nullptr};
        if (Literal(t, at, "true"))
            return Json{true};
        if (Literal(t, at, "false"))
            return Json{false};
        if (c == '"') {
            auto s = ParseString(t, at);
            return s ? std::optional<Json>(Json{*s}) : std::nullopt;
        }
        if (c == '[' || c == '{')
            return ParseContainer(t, at);
        std::size_t used = 0;
        try {
            const double number = std::stod(t.substr(at, 40), &used);
            at += used;
            return Json{number};
        } catch (...) {
            return std::nullopt;
        }
    }
    static std::optional<Json> ParseContainer(const std::string& t, std::size_t& at) {
        const bool isArray = t[at++] == '[';
        const char close = isArray ? ']' : '}';
        std::vector<Json> items;
        std::map<std::string, Json> members;
        SkipSpace(t, at);
        if (at < t.size() && t[at] == close) {
            ++at;
        } else {
            for (;;) {
                SkipSpace(t, at);
                std::string key;
                if (!isArray) {
                    auto k = at < t.size() && t[at] == '"' ? ParseString(t, at) : std::nullopt;
                    SkipSpace(t, at);
                    if (!k || at >= t.size() || t[at++] != ':')
                        return std::nullopt;
                    key = *k;
                }
                auto v = ParseValue(t, at);
                if (!v)
                    return std::nullopt;
                if (isArray)
                    items.push_back(*v);
                else if (!members.emplace(key, *v).second)
                    return std::nullopt; // a key twice
                SkipSpace(t, at);
                if (at >= t.size())
                    return std::nullopt;
                if (t[at] == close) {
                    ++at;
                    break;
                }
                if (t[at++] != ',')
                    return std::nullopt;
            }
        }
        if (isArray)
            return Json{items};
        return Json{members};
    }
};

// Every line of the output parsed; a line that is not JSON fails the test through nullopt.
inline std::vector<std::optional<Json>> JsonLines(const RunResult& run) {
    std::vector<std::optional<Json>> objects;
    for (const std::string& line : run.OutLines())
        objects.push_back(Json::Parse(line));
    return objects;
}

// Test pictures: read through the image library, written as 24-bit bitmap files.
inline tavlin::Picture24 LoadPicture(const std::string& path) {
    lisomat::HBITMAP bitmap = lisomat::LoadPictureFile(path.c_str());
    if (bitmap == nullptr)
        return {};
    tavlin::Picture24 picture = tavlin::Picture24::FromBitmap(*bitmap);
    lisomat::DeletePictureFile(bitmap);
    return picture;
}

// A picture's pixel at (x, y) with y counted from the top, as files are viewed.
inline unsigned char* TopDownPixel(tavlin::Picture24& picture, int x, int y) {
    return picture.Pixel(x, picture.Height - 1 - y);
}

// Draws symbol into a white picture of width x height, its top left corner at (left, top).
inline tavlin::Picture24 Placed(const tavlin::Picture24& symbol, int width, int height, int left,
                                int top) {
    tavlin::Picture24 canvas = tavlin::Picture24::Blank(width, height);
    tavlin::Picture24 source = symbol;
    for (int y = 0; y < symbol.Height; ++y)
        for (int x = 0; x < symbol.Width; ++x)
            for (int c = 0; c < 3; ++c)
                TopDownPixel(canvas, left + x, top + y)[c] = TopDownPixel(source, x, y)[c];
    return canvas;
}

// Every level mapped: dark pixels (below 128) to dark, the others to light.
inline tavlin::Picture24 Recoloured(tavlin::Picture24 picture, unsigned char dark,
                                    unsigned char light) {
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                unsigned char& level = picture.Pixel(x, y)[c];
                level = level < 128 ? dark : light;
            }
    return picture;
}

} // namespace clitest
