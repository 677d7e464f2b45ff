// SPDX-License-Identifier: Apache-2.0
// The trials of a coordinate ascent that moves four corners by whole steps: every outline on
// one step's lattice is its corners' offsets in steps from where that step began. An outline
// scored before never beats the best (the best of all scored), so an ascent that steps back to
// one need not score it again; about a fifth of all trials are such returns.
#pragma once

#include <array>
#include <cstddef>
#include <set>

namespace tessel {

class ASCENT_LATTICE {
  public:
    // Whether moving the corner by (dx, dy) steps from the current outline reaches an outline
    // not tried before on this lattice; it counts as tried from now on.
    bool Untried(size_t corner, int dx, int dy) {
        last = at;
        last[2 * corner] += dx;
        last[2 * corner + 1] += dy;
        return tried.insert(last).second;
    }
    // The outline last asked about is the current one.
    void Accept() { at = last; }

  private:
    using OFFSETS = std::array<int, 8>; // x and y of each corner, in steps
    OFFSETS at{}, last{};
    std::set<OFFSETS> tried{OFFSETS{}};
};

} // namespace tessel
