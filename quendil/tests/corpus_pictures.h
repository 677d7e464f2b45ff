// Labelled sample pictures prepared as the program prepares them before Recognize: picture
// file -> gray -> optional enlargement by 2 -> fixed threshold over the whole picture.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lisomat.h"

namespace corpus_pictures {

// Track-bar position 12 of the program: 10 x 12 + 3.
inline constexpr int kDefaultLevel = 123;

// The prepared picture in the image library's heap (Valid 0 when the file cannot be read).
inline lisomat::IMG Prepare(const std::string& path, int level, bool zoom = false) {
    lisomat::IMG colour = lisomat::OpenGraphFile(path.c_str());
    if (colour.Valid != 1)
        return lisomat::IMG{};
    lisomat::IMG gray = lisomat::Img24To8(colour);
    lisomat::DeleteByte(colour.Data);
    if (gray.Data == nullptr)
        return lisomat::IMG{};
    gray.Valid = 1;
    if (zoom) {
        lisomat::IMG larger = lisomat::IncreaseImg(gray, 2);
        lisomat::DeleteByte(gray.Data);
        if (larger.Data == nullptr)
            return lisomat::IMG{};
        gray = larger;
        gray.Valid = 1;
    }
    lisomat::ThresholdImage(gray, static_cast<unsigned char>(level), 0, 0, gray.Width, gray.Height);
    return gray;
}

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-8 text as ISO-8859-1 bytes; empty when a character lies beyond U+00FF.
inline std::string Latin1Of(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            return {};
        }
    }
    return out;
}

struct Sample {
    std::string name;
    std::filesystem::path picture;
    std::vector<std::string> accepted; // decoded bytes that count as a pass
};

// Every NAME.png of a folder with its NAME.txt or NAME.bin, sorted by name.
inline std::vector<Sample> SamplesIn(const std::filesystem::path& folder) {
    std::vector<Sample> samples;
    if (!std::filesystem::is_directory(folder))
        return samples;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png")
            continue;
        Sample s{entry.path().stem().string(), entry.path(), {}};
        auto txt = entry.path(), bin = entry.path();
        txt.replace_extension(".txt");
        bin.replace_extension(".bin");
        if (std::filesystem::exists(txt)) {
            const std::string text = FileBytes(txt);
            s.accepted.push_back(text);
            const std::string latin1 = Latin1Of(text);
            if (!latin1.empty() && latin1 != text)
                s.accepted.push_back(latin1);
        } else if (std::filesystem::exists(bin)) {
            s.accepted.push_back(FileBytes(bin));
        } else {
            continue;
        }
        samples.push_back(std::move(s));
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

} // namespace corpus_pictures
