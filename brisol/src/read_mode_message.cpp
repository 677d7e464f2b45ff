// SPDX-License-Identifier: Apache-2.0
// The mode message on the ring around the bullseye and the lines derived from it
// (ISO/IEC 24778, 7.2).
#include <vector>

#include "aztec_geometry.h"
#include "symbol_geometry.h"

namespace brisol {
namespace {

using lisomat::C_POINTd;
using lisomat::F_LINE;

// The one of two block corners that lies farther from the reference side (whole pixels;
// the second on a tie).
C_POINTd FartherFrom(const F_LINE& g, C_POINTd a, C_POINTd b) {
    const int da = static_cast<int>(lisomat::RToLine(g, a));
    const int db = static_cast<int>(lisomat::RToLine(g, b));
    return da > db ? a : b;
}

// Samples side j's strip of the mode-message ring into cells (one per module, 1 = dark).
int SampleModeStrip(const AZTEC_CONTEXT& context, const OrientedCorners& corners, int j,
                    SideGeometry& side, std::vector<uint8_t>& cells) {
    const bool compact = context.mode == ReadingMode::Compact;
    const int count = compact ? 7 : 11;
    const CornerRecord& H = corners[j];
    const CornerRecord& I = corners[(j + 1) % 4];
    const F_LINE g = lisomat::MakeLine(H.P0, I.P0);
    if (!IsUsable(g))
        return kModeMessageCells;
    const C_POINTd a = FartherFrom(g, H.P2, H.P3);
    const C_POINTd b = FartherFrom(g, I.P2, I.P3);
    const C_POINTd m1 = lisomat::Average(a, H.P0);
    const C_POINTd m2 = lisomat::Average(b, I.P0);
    // Module size from the reference side: its corners lie on the border pixels just inside
    // the dark ring, one pixel short of the ring's true extent of 11 (compact 7) modules.
    side.ms = (Distance(H.P0, I.P0) + 1) / (compact ? 7 : 11);
    side.Q5 = Along(H.P0, I.P0, 0.4545454545454546);
    side.Q6 = Along(H.P0, I.P0, 0.5454545454545454);
    side.O = H.P1;

    lisomat::GRID grid(count, 1);
    grid.CreateGrid(lisomat::FOUR_FIG_Pd{a, m2, b, m1});
    if (grid.RecogCells(context.image) != 0)
        return kModeMessageCells;
    bool dark[11] = {};
    grid.ReturnGrid(0.5, dark[0]);
    for (int i = 0; i < count; ++i)
        if (compact || i != 5) // the centre module belongs to the reference grid
            cells.push_back(dark[i] ? 1 : 0);
    return kAztecOk;
}

// Centre lines, column and row edges, outer lines of the ring and the centre.
bool SetUpGeometry(SymbolGeometry& g, bool compact) {
    auto& s = g.side;
    g.V1 = lisomat::MakeLine(s[0].Q5, s[2].Q6);
    g.V2 = lisomat::MakeLine(s[0].Q6, s[2].Q5);
    g.H1 = lisomat::MakeLine(s[1].Q5, s[3].Q6);
    g.H2 = lisomat::MakeLine(s[1].Q6, s[3].Q5);
    for (int j = 0; j < 4; ++j)
        s[j].K = s[j].S = lisomat::MakeLine(s[j].O, s[(j + 1) % 4].O);
    g.Cv =
        lisomat::MakeLine(lisomat::Average(s[0].Q5, s[0].Q6), lisomat::Average(s[2].Q5, s[2].Q6));
    g.Ch =
        lisomat::MakeLine(lisomat::Average(s[1].Q5, s[1].Q6), lisomat::Average(s[3].Q5, s[3].Q6));
    if (compact) {
        g.Z = {(s[0].O.x + s[1].O.x + s[2].O.x + s[3].O.x) / 4,
               (s[0].O.y + s[1].O.y + s[2].O.y + s[3].O.y) / 4};
    } else {
        const auto z = Cross(g.Cv, g.Ch);
        if (!z)
            return false;
        g.Z = *z;
    }
    for (const F_LINE* l : {&g.V1, &g.V2, &g.H1, &g.H2})
        if (!IsUsable(*l))
            return false;
    return IsFinite(g.Z) && UpdateCorners(g);
}

} // namespace

bool UpdateCorners(SymbolGeometry& geometry) {
    for (int j = 0; j < 4; ++j) {
        const auto c = Cross(geometry.side[j].S, geometry.side[(j + 3) % 4].S);
        if (!c)
            return false;
        geometry.C[j] = *c;
    }
    return true;
}

int ReadModeMessage(AZTEC_CONTEXT& context, const OrientedCorners& corners,
                    SymbolGeometry& geometry, ModeMessage& message) {
    const bool compact = context.mode == ReadingMode::Compact;
    std::vector<uint8_t> bits;
    for (int j = 0; j < 4; ++j)
        if (const int r = SampleModeStrip(context, corners, j, geometry.side[j], bits); r != 0)
            return r;
    const auto decoded = DecodeModeMessage(bits, compact);
    if (!decoded)
        return kModeMessageCheck;
    message = *decoded;
    if (!SetUpGeometry(geometry, compact))
        return kModeMessageCells;
    return kAztecOk;
}

} // namespace brisol
