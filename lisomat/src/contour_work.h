// SPDX-License-Identifier: Apache-2.0
// Helpers with access to CONTOUR's private state, shared by the tracing, the accessors and
// the fitting. Internal to the library (not exported).
#pragma once

#include <vector>

#include "lisomat.h"

namespace lisomat {

struct ContourWork {
    static constexpr int kPendingLimit = 20000; // pending list of the region growing
    static constexpr int kBranchLimit = 1000;   // branch list of the ordered walk

    static bool HasItem(const CONTOUR& c, int i) { return i >= 0 && i < c.Total; }

    // The points of item i and their number; none for an index outside the table.
    static const C_POINT* PointsOf(const CONTOUR& c, int i, int& count) {
        if (!HasItem(c, i) || c.Items[i].Points == nullptr) {
            count = 0;
            return nullptr;
        }
        count = c.Items[i].Count;
        return c.Items[i].Points;
    }
};

// Sets Mama and Level of items 1 ... total - 1 (item 0 keeps -1 and 0).
void NestContours(CONTOUR_ITEM* items, int total);

} // namespace lisomat
