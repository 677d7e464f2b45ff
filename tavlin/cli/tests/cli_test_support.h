// SPDX-License-Identifier: Apache-2.0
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
#include "test_support/json.h"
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

using test_support::Json;
using test_support::JsonLines;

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
