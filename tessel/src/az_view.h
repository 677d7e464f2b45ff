// SPDX-License-Identifier: Apache-2.0
// An Aztec symbol seen through its perspective map: module levels sampled from the gray
// picture, the level between dark and light set by the bullseye, and how well the picture
// shows the rings the symbology fixes.
#pragma once

#include <algorithm>

#include "aztec.h"
#include "geometry.h"
#include "gray_view.h"

namespace tessel {

struct AZ_VIEW {
    const GRAY_VIEW* Picture = nullptr;
    HOMOGRAPHY Map;    // symbol coordinates -> full-picture pixels
    double Middle = 0; // the level between the bullseye's dark and light rings
    bool DarkIsLow = true;

    // The mean of the module's centre and four points 0.2 modules diagonally off it. Within
    // a module the map is as good as linear, so the four are offsets along its rates.
    double Level(double x, double y) const {
        const HOMOGRAPHY::LOCAL local = Map.Local({x, y});
        const POINT a = 0.2 * (local.AlongU + local.AlongV);
        const POINT b = 0.2 * (local.AlongU - local.AlongV);
        const POINT c = local.At;
        return (Picture->Sample(c.X, c.Y) + Picture->Sample(c.X - a.X, c.Y - a.Y) +
                Picture->Sample(c.X + b.X, c.Y + b.Y) + Picture->Sample(c.X - b.X, c.Y - b.Y) +
                Picture->Sample(c.X + a.X, c.Y + a.Y)) /
               5;
    }
    bool Inside(double x, double y) const {
        const POINT p = Map.Map({x, y});
        return p.X >= 0 && p.Y >= 0 && p.X < Picture->Width && p.Y < Picture->Height;
    }
    int Module(aztec::Point q) const {
        if (!Inside(q.x, q.y))
            return -1;
        return (Level(q.x, q.y) < Middle) == DarkIsLow ? 1 : 0;
    }
};

// The bullseye's rings 0 to 4 set the two levels: its even rings are dark, odd ones light.
// False when they show too little contrast to tell apart.
bool SetLevels(AZ_VIEW& view);

// Share of the bullseye's modules (rings 0 to 4) that read as drawn: even rings dark. A
// pattern of even runs in noise passes the run tests along four lines, rarely this.
double BullseyeShare(const AZ_VIEW& view);
constexpr double kBullseyeShown = 0.85;
// Below this share no bullseye is there to read: false candidates come out near one half,
// symbols read so far at or near 1.
constexpr double kBullseyeLikely = 0.7;

// Share of the ring's modules (Chebyshev radius r) that read as the value given.
double RingShare(const AZ_VIEW& view, int r, int value);

} // namespace tessel
