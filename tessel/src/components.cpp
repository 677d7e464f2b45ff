// SPDX-License-Identifier: Apache-2.0
#include "components.h"

#include <algorithm>
#include <numeric>

namespace tessel {
namespace {

struct RUN {
    int Y, Left, Right; // inclusive
    int Label;
};

int Root(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] =
            parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

void Join(std::vector<int>& parent, int a, int b) {
    a = Root(parent, a);
    b = Root(parent, b);
    if (a != b)
        parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
}

struct BOX {
    int MinX = 0, MinY = 0, MaxX = -1, MaxY = 0, Area = 0;
};

// Working storage kept per thread from one picture to the next: a busy picture has runs by
// the million, and fresh vectors for them cost more in page faults and regrowth than the
// labelling itself.
struct SCRATCH {
    std::vector<RUN> Runs;
    std::vector<int> Parent;
    std::vector<BOX> Boxes;
    std::vector<int> Slot;
};

} // namespace

std::vector<COMPONENT> FindComponents(const BIT_MATRIX& bits, int minSide) {
    thread_local SCRATCH scratch;
    std::vector<RUN>& runs = scratch.Runs;
    std::vector<int>& parent = scratch.Parent;
    runs.clear();
    parent.clear();
    size_t previousBegin = 0, previousEnd = 0;
    for (int y = 0; y < bits.Height; ++y) {
        const uint8_t* row = bits.Bits.data() + static_cast<size_t>(y) * bits.Width;
        const size_t begin = runs.size();
        size_t above = previousBegin;
        for (int x = NextDark(row, 0, bits.Width); x < bits.Width;
             x = NextDark(row, x, bits.Width)) {
            const int left = x;
            x = NextLight(row, x, bits.Width);
            const int label = static_cast<int>(parent.size());
            parent.push_back(label);
            runs.push_back({y, left, x - 1, label});
            // Runs of the row above touching this one, diagonals included.
            while (above < previousEnd && runs[above].Right < left - 1)
                ++above;
            for (size_t k = above; k < previousEnd && runs[k].Left <= x; ++k)
                Join(parent, label, runs[k].Label);
        }
        previousBegin = begin;
        previousEnd = runs.size();
    }

    // Boxes first: most regions of a busy picture are specks below the size asked for, and
    // only the regions kept need their rows. A region's root is its first run (Join keeps
    // the smaller label), so the regions get their boxes in the order of their roots.
    std::vector<int>& region = scratch.Slot; // per root label: its box
    region.assign(parent.size(), -1);
    std::vector<BOX>& boxes = scratch.Boxes;
    boxes.clear();
    for (RUN& run : runs) {
        int& index = region[static_cast<size_t>(Root(parent, run.Label))];
        if (index < 0) {
            index = static_cast<int>(boxes.size());
            boxes.push_back({run.Left, run.Y, run.Right, run.Y, 0});
        } else {
            BOX& box = boxes[static_cast<size_t>(index)];
            box.MinX = std::min(box.MinX, run.Left);
            box.MaxX = std::max(box.MaxX, run.Right);
            box.MaxY = run.Y;
        }
        boxes[static_cast<size_t>(index)].Area += run.Right - run.Left + 1;
        run.Label = index;
    }
    // Per box: its place among the components kept, or -1 (in the storage of the labels,
    // which are done with).
    std::vector<int>& slot = scratch.Parent;
    slot.assign(boxes.size(), -1);
    std::vector<COMPONENT> components;
    for (size_t index = 0; index < boxes.size(); ++index) {
        const BOX& box = boxes[index];
        if (box.MaxX - box.MinX + 1 < minSide || box.MaxY - box.MinY + 1 < minSide)
            continue;
        slot[index] = static_cast<int>(components.size());
        components.push_back({box.MinX, box.MinY, box.MaxX, box.MaxY, box.Area, {}});
    }
    for (const RUN& run : runs) {
        const int index = slot[static_cast<size_t>(run.Label)];
        if (index < 0)
            continue;
        COMPONENT& c = components[static_cast<size_t>(index)];
        if (!c.Rows.empty() && c.Rows.back().Y == run.Y) {
            c.Rows.back().Left = std::min(c.Rows.back().Left, run.Left);
            c.Rows.back().Right = std::max(c.Rows.back().Right, run.Right);
        } else {
            c.Rows.push_back({run.Y, run.Left, run.Right});
        }
    }
    std::sort(components.begin(), components.end(), [](const COMPONENT& a, const COMPONENT& b) {
        return static_cast<long>(a.BoxWidth()) * a.BoxHeight() >
               static_cast<long>(b.BoxWidth()) * b.BoxHeight();
    });
    // What a busy picture of a few megapixels needs is kept (a million runs, some 40 MB at
    // most with the labels and boxes); a larger need is given back.
    constexpr size_t kKeptRuns = size_t{1} << 20;
    if (runs.capacity() > kKeptRuns)
        scratch = SCRATCH{};
    return components;
}

} // namespace tessel
