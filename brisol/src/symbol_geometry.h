// SPDX-License-Identifier: Apache-2.0
// The lines of a symbol found so far, carried from the mode message through the layers.
// Sides: 0 top (TL to TR), 1 right, 2 bottom, 3 left, each running clockwise.
#pragma once

#include <array>

#include "aztec_context.h"
#include "codewords.h"
#include "find_bullseye.h"

namespace brisol {

struct SideGeometry {
    double ms = 0;                // module size in pixels
    double W = 0;                 // layer width estimate (two modules) in pixels
    double k = 0;                 // inclination rate of the side's outer line, radians per pixel
    lisomat::C_POINTd X{};        // where the side's centre line crosses the current outer line
    bool xOnEdge = false;         // the current outer line passes through an edge point found
    lisomat::C_POINTd Q5{}, Q6{}; // marks on the reference side at 5/11 and 6/11
    lisomat::C_POINTd O{};        // outer corner of the side's start block
    lisomat::F_LINE S{};          // current outer boundary
    lisomat::F_LINE K{};          // outer boundary of the mode-message ring
    lisomat::F_LINE R1{}, R2{};   // outer and inner edges of the reference line at distance 16
};

struct SymbolGeometry {
    std::array<SideGeometry, 4> side;
    lisomat::F_LINE Cv{}, Ch{};             // centre lines through the centre column and row
    lisomat::F_LINE V1{}, V2{}, H1{}, H2{}; // edges of the centre column and row
    lisomat::C_POINTd Z{};                  // symbol centre
    std::array<lisomat::C_POINTd, 4> C{};   // current corners, C_j = S_j x S_(j-1)

    const lisomat::F_LINE& CentreLine(int j) const { return j % 2 == 0 ? Cv : Ch; }
    const lisomat::F_LINE& ParallelCentreLine(int j) const { return j % 2 == 0 ? Ch : Cv; }
};

// Reads and checks the mode message and sets up the geometry the layers start from
// (codes 7 and 8).
int ReadModeMessage(AZTEC_CONTEXT& context, const OrientedCorners& corners,
                    SymbolGeometry& geometry, ModeMessage& message);

// Follows the layers outward, fills the context's bit buffer and sets the corner points.
// kDataCheck when the geometry breaks down so that no layer can be placed.
int SampleLayers(AZTEC_CONTEXT& context, SymbolGeometry& geometry, int layers);

// Recomputes the corners C_j from the current outer lines; false when two are parallel.
bool UpdateCorners(SymbolGeometry& geometry);

} // namespace brisol
