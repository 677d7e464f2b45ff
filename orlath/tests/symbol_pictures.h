// SPDX-License-Identifier: Apache-2.0
// Pictures for the recognizer's tests (test_support/pictures.h) with symbols of the ECC200
// encoder, and Recognize over a prepared picture.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ecc200.h"
#include "lisomat.h"
#include "test_support/pictures.h"
#include "test_support/run_program.h"

extern "C" int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                         int* points, char* text);

namespace orlath_test {

using test_support::kProgramThreshold;
using test_support::LoadRaster;
using test_support::MirrorLeftRight;
using test_support::Prepare;
using test_support::Raster;
using test_support::ToolAvailable;
using test_support::TurnDegrees;
using test_support::TurnQuarters;

inline Raster DrawModules(const ecc200::MODULE_MATRIX& symbol, int moduleSize, int quietModules) {
    return test_support::DrawModules(symbol.Modules, symbol.Columns, symbol.Rows, moduleSize,
                                     quietModules);
}

// Symbol matrix of text in the given size (rows x columns), or an empty matrix.
inline ecc200::MODULE_MATRIX EncodeModules(const std::string& text, int rows, int columns) {
    ecc200::ENCODE_REQUEST request;
    request.Rows = rows;
    request.Columns = columns;
    int error = 0;
    auto result = ecc200::EncodeSymbol(request, text, error);
    return result ? result->Symbol : ecc200::MODULE_MATRIX{};
}

struct Reading {
    int code = -100;
    std::string text;
    int points[8] = {};
};

// Recognize over the whole picture, as the program calls it; the picture is given away.
inline Reading Read(lisomat::IMG prepared) {
    Reading reading;
    char text[4000];
    std::memset(text, 0, sizeof text);
    reading.code =
        Recognize(prepared, 0, 0, prepared.Width - 1, prepared.Height - 1, reading.points, text);
    reading.text = text;
    return reading;
}

} // namespace orlath_test
