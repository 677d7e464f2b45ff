// SPDX-License-Identifier: Apache-2.0
#include "tavlin/reading_order.h"

#include <algorithm>
#include <numeric>

namespace tavlin {
namespace {

struct Place {
    double X = 0, Y = 0;        // centre
    double Top = 0, Bottom = 0; // vertical reach of the corners
};

Place PlaceOf(const SymbolCorners& c) {
    Place place;
    place.Top = place.Bottom = c[1];
    for (int k = 0; k < contract::kCornerCount; k += 2) {
        place.X += 0.25 * c[k];
        place.Y += 0.25 * c[k + 1];
        place.Top = std::min<double>(place.Top, c[k + 1]);
        place.Bottom = std::max<double>(place.Bottom, c[k + 1]);
    }
    return place;
}

} // namespace

std::vector<std::size_t> ReadingOrder(std::span<const SymbolCorners> corners) {
    std::vector<Place> places;
    places.reserve(corners.size());
    for (const SymbolCorners& c : corners)
        places.push_back(PlaceOf(c));
    std::vector<std::size_t> order(corners.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Top to bottom by centre first (ties by x, then by position, so that equal input gives
    // equal output whatever its order).
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Place &pa = places[a], &pb = places[b];
        if (pa.Y != pb.Y)
            return pa.Y < pb.Y;
        if (pa.X != pb.X)
            return pa.X < pb.X;
        return a < b;
    });
    // Then cut into rows: a symbol whose centre lies above the lowest reach of the row's first
    // symbol joins that row. Each row is read left to right.
    auto rowStart = order.begin();
    while (rowStart != order.end()) {
        const double rowBottom = places[*rowStart].Bottom;
        auto rowEnd = std::find_if(rowStart + 1, order.end(),
                                   [&](std::size_t i) { return places[i].Y > rowBottom; });
        std::stable_sort(rowStart, rowEnd,
                         [&](std::size_t a, std::size_t b) { return places[a].X < places[b].X; });
        rowStart = rowEnd;
    }
    return order;
}

} // namespace tavlin
