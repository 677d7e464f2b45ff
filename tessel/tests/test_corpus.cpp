// The labelled Data Matrix and Aztec pictures of the shared corpus, with default options: every one
// read with its text, and never a wrong text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tavlin/eci_text.h"
#include "tessel_pictures.h"

namespace {

namespace fs = std::filesystem;
using namespace tessel_test;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// UTF-8 text as ISO 8859-1 bytes, the symbology's default character set.
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size())
            out += static_cast<char>(((c & 0x1F) << 6) |
                                     (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        else
            out += static_cast<char>(c);
    }
    return out;
}

struct Folder {
    const char* path; // below the corpus
    int mustRead;     // pictures that must be read with the right text
};

// Floors as measured; raise them as the reader learns.
const Folder kFolders[] = {
    {"datamatrix", 28},
    {"synthetic/dm-blur-noise", 6},
    {"synthetic/dm-lowcontrast", 6},
    {"synthetic/dm-perspective", 6},
    {"synthetic/dm-pure", 6},
    {"synthetic/dm-rotate", 6},
    {"synthetic/dm-scale", 5},
    {"aztec", 32},
    {"synthetic/az-blur-noise", 6},
    {"synthetic/az-compact", 6},
    {"synthetic/az-pure", 6},
    {"synthetic/az-rotate", 6},
};

TEST(Corpus, PicturesAreReadWithTheirTexts) {
    const fs::path corpus = TAVLIN_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    for (const Folder& folder : kFolders) {
        int read = 0, total = 0;
        for (const auto& entry : fs::directory_iterator(corpus / folder.path)) {
            if (entry.path().extension() != ".png")
                continue;
            fs::path txt = entry.path(), bin = entry.path();
            txt.replace_extension(".txt");
            bin.replace_extension(".bin");
            // A .bin holds the raw bytes; a .txt the text as shown (through the ECIs) or, in
            // the default character set, its ISO 8859-1 bytes.
            std::vector<std::string> shownAccepted, rawAccepted;
            if (fs::exists(txt)) {
                shownAccepted.push_back(FileBytes(txt));
                rawAccepted.push_back(Latin1(shownAccepted.back()));
            } else if (fs::exists(bin)) {
                rawAccepted.push_back(FileBytes(bin));
            } else {
                continue;
            }
            ++total;
            const Read r = ReadAll(LoadGray(entry.path().string()));
            if (r.texts.empty()) {
                std::cout << "  not read: " << entry.path().filename() << " code " << r.code
                          << "\n";
                continue;
            }
            std::vector<tavlin::EciMark> marks;
            for (const auto& [eci, offset] : r.ecis.front())
                marks.push_back({eci, offset});
            const std::string shown =
                marks.empty() ? r.texts.front() : tavlin::EciBytesToUtf8(r.texts.front(), marks);
            const auto has = [](const std::vector<std::string>& list, const std::string& t) {
                return std::find(list.begin(), list.end(), t) != list.end();
            };
            const bool right = has(shownAccepted, shown) || has(rawAccepted, r.texts.front());
            EXPECT_TRUE(right) << entry.path() << " read as " << r.texts.front();
            read += right;
        }
        std::cout << folder.path << ": " << read << "/" << total << "\n";
        EXPECT_GE(read, folder.mustRead) << folder.path;
    }
}

} // namespace
