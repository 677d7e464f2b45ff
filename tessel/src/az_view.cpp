// SPDX-License-Identifier: Apache-2.0
#include "az_view.h"

#include <cmath>

namespace tessel {

// Averages the bullseye's modules into a dark and a light level, which must happen before either
// share is taken: both read through Module, which compares with the Middle and DarkIsLow stored
// here.
bool SetLevels(AZ_VIEW& view) {
    double dark = 0, light = 0;
    int darkCount = 0, lightCount = 0;
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x) {
            const double level = view.Level(x, y);
            if (std::max(std::abs(x), std::abs(y)) % 2 == 0) {
                dark += level;
                ++darkCount;
            } else {
                light += level;
                ++lightCount;
            }
        }
    dark /= darkCount;
    light /= lightCount;
    if (std::abs(dark - light) < 12)
        return false;
    view.Middle = (dark + light) / 2;
    // On an inverted symbol the even rings are the brighter ones, and Module still reads them as
    // 1.
    view.DarkIsLow = dark < light;
    return true;
}

double BullseyeShare(const AZ_VIEW& view) {
    int match = 0, total = 0;
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x) {
            const int ring = std::max(std::abs(x), std::abs(y));
            // A module off the picture reads -1, so it counts as a miss.
            match += view.Module({x, y}) == (ring % 2 == 0 ? 1 : 0);
            ++total;
        }
    return static_cast<double>(match) / total;
}
double RingShare(const AZ_VIEW& view, int r, int value) {
    int match = 0, total = 0;
    for (int i = -r; i < r; ++i) {
        // Each side stops one short of the next corner, so none counts twice: r = 6 gives 48
        // modules.
        const aztec::Point ring[4] = {{i, -r}, {r, i}, {-i, r}, {-r, -i}};
        for (const aztec::Point& p : ring) {
            match += view.Module(p) == value;
            ++total;
        }
    }
    return static_cast<double>(match) / total;
}

} // namespace tessel
