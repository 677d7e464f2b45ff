// SPDX-License-Identifier: Apache-2.0
// orlath: finding a Data Matrix symbol through the outline of its dark modules, laying the
// module grid over it and reading the modules.
//
// Recognition runs as a chain of small stages over one working record. Each stage either
// fills its part of the record and answers kContinue, or stops the chain with the result
// code the caller sees, so every failure code belongs to exactly one stage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lisomat.h"
#include "module_contract.h"
#include "symbol_facts.h"

namespace orlath {

// Result codes of Recognize (their messages are in module_info.cpp).
enum ResultCode : int {
    kDecoded = 0,
    kNoContour = 1,           // no border of at least 81 points
    kNotCounterClockwise = 2, // corners not counter-clockwise in either leg order
    kBadModuleCount = 3,      // more than 144 modules, or not an ECC200 size
    kFourthCornerFailed = 4,  // no dark pixel on a timing edge near the fourth corner
    kUncorrectable = 5,       // a Reed-Solomon block could not be corrected
    kDecodingFailed = 6,      // any other decoding failure
    kAreaTooSmall = 7,        // outline under 20 pixels wide or high
    kNoDistantPoints = 8,     // four distant outline points not found
    kTooElongated = 9,        // outline too long and thin for a symbol
    kNoCorner = 10,           // the two solid finder sides not found
    kGridFailed = 11,         // module grid could not be sampled
    kInternalError = -1,      // an exception was caught
};

// Stages answer this to let the chain go on.
inline constexpr int kContinue = 0;

// Largest symbol side in modules (ECC200 144 x 144).
inline constexpr int kMaxModules = 144;

// One candidate side of the outline between two of its distant points.
struct SideFit {
    int from = 0; // index of its first distant point
    int to = 0;   // index of its second distant point
    lisomat::C_POINTd ends[2];
    lisomat::F_LINE line;
    int bandPoints = 0;
    double spread = 0; // how unevenly the outline points lie along the side
    bool straight = false;
};

// The working record of one recognition.
struct RECOGNITION {
    lisomat::IMG picture;        // border-marked in place; released by the caller's guard
    lisomat::tagRECT searchRect; // left and top included, right and bottom excluded
    std::unique_ptr<lisomat::CONTOUR> contours;
    int outline = -1; // index of the chosen contour

    lisomat::C_POINT distant[4]; // p0 ... p3 of the outline
    double diagonal = 0;         // |p0 p1|
    SideFit sides[4];
    int legSideA = -1; // the two solid finder sides, as indexes into sides
    int legSideB = -1;
    bool shortLegPull = false;     // second attempt for large symbols, see RecognizeSymbol
    bool shortPullDiffers = false; // whether that attempt would place the leg ends otherwise

    // The L of the finder: corner C, leg ends A and B, leg lines through C.
    lisomat::C_POINTd cornerA, cornerB, cornerC, cornerD;
    lisomat::F_LINE legA, legB;
    lisomat::F_LINE parallelA, parallelB; // legs moved through the far ends
    lisomat::C_POINTd firstD;             // first estimate of the fourth corner
    lisomat::F_LINE timingA, timingB;     // lines along the two timing edges

    int columns = 0;
    int rows = 0;
    lisomat::F_LINE widthsA, widthsB; // module width over module index, per timing edge
    lisomat::F_LINE scaledWidthsA, scaledWidthsB;

    lisomat::C_POINT corners[4];       // output order B, D, A, C
    std::vector<unsigned char> symbol; // rows x columns, row 0 at the top, 1 dark
    std::string text;
    symbol_facts::SymbolFacts facts; // FNC1, ECI, structured append, macros of the message
};

// Prepares a record for a picture and search rectangle (clamped to the picture).
RECOGNITION MakeRecognition(lisomat::IMG picture, int left, int top, int right, int bottom);

// The whole chain; returns a ResultCode. Does not release the picture.
int RecognizeSymbol(RECOGNITION& record);

// Stages, in the order the chain runs them.
int TraceOutline(RECOGNITION& record);       // border marking, contours, the largest one
int CheckOutlineSize(RECOGNITION& record);   // too small an outline
int FindDistantPoints(RECOGNITION& record);  // four rough corners, elongation
int FitSides(RECOGNITION& record);           // the four candidate sides, which are straight
int ChooseFinderLegs(RECOGNITION& record);   // the two straight sides meeting in the L corner
int LocateFinderCorner(RECOGNITION& record); // C, A and B
int FindTimingEdges(RECOGNITION& record);    // T_a, T_b and the fourth corner D
int OrientCorners(RECOGNITION& record);      // counter-clockwise A, D, B, C
int CountModules(RECOGNITION& record);       // columns, rows and module width models
int RefineFourthCorner(RECOGNITION& record); // D, A and B moved onto the data area
int ScaleWidths(RECOGNITION& record);        // width models for the opposite edges
int SampleModules(RECOGNITION& record);      // module grid into the symbol matrix
int DecodeModules(RECOGNITION& record);      // ECC200 decoding into text

// Both reading exports: the chain on the caller's picture, which is released on every path;
// on success the corners, the text and, when info is not null, the symbol's facts.
int RecognizeExported(lisomat::IMG picture, int left, int top, int right, int bottom, int* points,
                      char* text, SYMBOL_INFO* info);

// Selection rule of the finder legs, on the sides' straightness and spread alone: keeps the
// two straight sides with the least spread and answers whether they meet in a corner.
// On success writes the two side numbers (first, second) in the pairing order of the
// corner they share.
bool PickCornerSides(const SideFit (&sides)[4], int& first, int& second);

} // namespace orlath
