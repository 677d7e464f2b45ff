#include "dm_finder.h"

#include <algorithm>
#include <cmath>

#include "dm_decode.h"
#include "ecc200.h"
#include "edges.h"

namespace tessel {
namespace {

struct SYMBOL_SIZE {
    int Rows, Columns;
};

// Every size the decoder knows, the ISO/IEC 21471 rectangles included, found through its
// table by rows x columns.
const std::vector<SYMBOL_SIZE>& KnownSizes() {
    static const std::vector<SYMBOL_SIZE> sizes = [] {
        std::vector<SYMBOL_SIZE> list;
        for (int rows = 8; rows <= 144; rows += 2)
            for (int columns = 8; columns <= 144; columns += 2)
                if (ecc200::FindSizeIndex(rows, columns, ecc200::SizeSet::WithDmre) >= 0)
                    list.push_back({rows, columns});
        return list;
    }();
    return sizes;
}

POINT Centroid(const std::array<POINT, 4>& quad) {
    return 0.25 * (quad[0] + quad[1] + quad[2] + quad[3]);
}

// Edge tolerance: a boundary wanders by a pixel on binarisation; long sides a little more.
double Tolerance(double sideLength) {
    return std::min(1.2 + 0.004 * sideLength, std::max(0.6, 0.06 * sideLength));
}

std::optional<SIDE_FIT> FitQuadSide(const BIT_MATRIX& bits, POINT from, POINT to, POINT centre) {
    const double length = Distance(from, to);
    if (length < 6)
        return std::nullopt;
    const LINE guess = LineThrough(from, to);
    POINT inward = guess.Normal;
    if (Dot(inward, centre - from) < 0)
        inward = -1.0 * inward;
    SIDE_SCAN scan{from,
                   to,
                   inward,
                   2 + 0.03 * length,
                   2 + 0.1 * length,
                   std::clamp(static_cast<int>(length / 1.5), 12, 120)};
    return FitSide(bits, scan, Tolerance(length));
}

POINT Project(const LINE& line, POINT p) {
    return p - line.SignedDistance(p) * line.Normal;
}

bool Convex(const std::array<POINT, 4>& q) {
    double sign = 0;
    for (int i = 0; i < 4; ++i) {
        const double c = Cross(q[(i + 1) % 4] - q[i], q[(i + 2) % 4] - q[(i + 1) % 4]);
        if (std::abs(c) < 1e-6 || (sign != 0 && (c > 0) != (sign > 0)))
            return false;
        sign = c;
    }
    return true;
}

} // namespace

std::optional<std::array<POINT, 4>> OutlineQuad(const COMPONENT& region) {
    std::vector<POINT> points;
    points.reserve(region.Rows.size() * 4);
    for (const ROW_EXTENT& row : region.Rows) {
        points.push_back({static_cast<double>(row.Left), static_cast<double>(row.Y)});
        points.push_back({static_cast<double>(row.Left), row.Y + 1.0});
        points.push_back({row.Right + 1.0, static_cast<double>(row.Y)});
        points.push_back({row.Right + 1.0, row.Y + 1.0});
    }
    const std::vector<POINT> hull = ConvexHull(std::move(points));
    if (hull.size() < 3)
        return std::nullopt;
    // The diagonal: the two hull points farthest apart; then the farthest on either side.
    size_t a = 0, c = 0;
    double longest = -1;
    for (size_t i = 0; i < hull.size(); ++i)
        for (size_t j = i + 1; j < hull.size(); ++j)
            if (const double d = Distance(hull[i], hull[j]); d > longest) {
                longest = d;
                a = i;
                c = j;
            }
    const LINE diagonal = LineThrough(hull[a], hull[c]);
    size_t b = a, d = c;
    double farB = 0, farD = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const double s = diagonal.SignedDistance(hull[i]);
        if (i > a && i < c && std::abs(s) > farB) {
            farB = std::abs(s);
            b = i;
        } else if ((i < a || i > c) && std::abs(s) > farD) {
            farD = std::abs(s);
            d = i;
        }
    }
    if (b == a && d == c)
        return std::nullopt;
    // A lone L is a triangle: its missing fourth corner completes the parallelogram.
    if (b == a)
        return std::array<POINT, 4>{hull[a], hull[c] + hull[a] - hull[d], hull[c], hull[d]};
    if (d == c)
        return std::array<POINT, 4>{hull[a], hull[b], hull[c], hull[a] + hull[c] - hull[b]};
    return std::array<POINT, 4>{hull[a], hull[b], hull[c], hull[d]};
}

std::optional<DM_FINDER_L> FindFinderL(const BIT_MATRIX& bits, const std::array<POINT, 4>& quad) {
    const POINT centre = Centroid(quad);
    std::array<std::optional<SIDE_FIT>, 4> sides;
    for (int k = 0; k < 4; ++k)
        sides[k] = FitQuadSide(bits, quad[k], quad[(k + 1) % 4], centre);
    // Corner k joins side k - 1 (ending at it) and side k (starting at it).
    int best = -1;
    double bestShare = 0.6;
    for (int k = 0; k < 4; ++k) {
        const auto& before = sides[(k + 3) % 4];
        const auto& after = sides[k];
        if (!before || !after)
            continue;
        const double share = std::min(before->InlierShare, after->InlierShare);
        if (share > bestShare) {
            bestShare = share;
            best = k;
        }
    }
    if (best < 0)
        return std::nullopt;
    DM_FINDER_L l;
    l.LegA = sides[(best + 3) % 4]->Line;
    l.LegB = sides[best]->Line;
    const auto corner = Intersect(l.LegA, l.LegB);
    if (!corner)
        return std::nullopt;
    // The legs must meet near a right angle in the picture's plane or under a camera's
    // perspective; anything flatter is not an L.
    if (std::abs(Dot(l.LegA.Normal, l.LegB.Normal)) > 0.7)
        return std::nullopt;
    l.Corner = *corner;
    l.EndA = Project(l.LegA, quad[(best + 3) % 4]);
    l.EndB = Project(l.LegB, quad[(best + 1) % 4]);
    if (Distance(l.Corner, l.EndA) < 6 || Distance(l.Corner, l.EndB) < 6)
        return std::nullopt;
    return l;
}

std::optional<DM_BOUNDARY> FitTimingSides(const BIT_MATRIX& bits, const DM_FINDER_L& l) {
    const double lengthA = Distance(l.Corner, l.EndA);
    const double lengthB = Distance(l.Corner, l.EndB);
    const POINT far = l.EndA + l.EndB - l.Corner;
    // Under perspective the far corner strays from the parallelogram's: start well outside.
    const SIDE_SCAN scanA{l.EndA,
                          far,
                          Normalised(l.Corner - l.EndA),
                          2 + 0.15 * lengthA,
                          2 + 0.3 * lengthA,
                          std::clamp(static_cast<int>(lengthB / 1.5), 12, 120)};
    const SIDE_SCAN scanB{l.EndB,
                          far,
                          Normalised(l.Corner - l.EndB),
                          2 + 0.15 * lengthB,
                          2 + 0.3 * lengthB,
                          std::clamp(static_cast<int>(lengthA / 1.5), 12, 120)};
    const auto timingA = FitSide(bits, scanA, Tolerance(lengthB) - 0.2);
    const auto timingB = FitSide(bits, scanB, Tolerance(lengthA) - 0.2);
    if (!timingA || !timingB)
        return std::nullopt;
    DM_BOUNDARY boundary{l, timingA->Line, timingB->Line, {}, {}, {}};
    const auto cornerA = Intersect(l.LegA, timingA->Line);
    const auto cornerB = Intersect(l.LegB, timingB->Line);
    const auto farCorner = Intersect(timingA->Line, timingB->Line);
    if (!cornerA || !cornerB || !farCorner)
        return std::nullopt;
    boundary.CornerA = *cornerA;
    boundary.CornerB = *cornerB;
    boundary.Far = *farCorner;
    const std::array<POINT, 4> quad{l.Corner, *cornerA, *farCorner, *cornerB};
    if (!Convex(quad) || Distance(*farCorner, far) > 0.5 * std::max(lengthA, lengthB))
        return std::nullopt;
    return boundary;
}

std::vector<DM_LAYOUT> ChooseLayouts(const BIT_MATRIX& bits, const DM_BOUNDARY& boundary) {
    std::vector<DM_LAYOUT> layouts;
    const DM_FINDER_L& l = boundary.L;
    for (const bool swapped : {false, true}) {
        // As read, the finder column runs up from the L's corner and the bottom row to the
        // right, the top left, top right and bottom right corners clockwise on the screen
        // (y down). Either leg may be the column: the reading that turns the other way is
        // the mirror image's.
        DM_LAYOUT layout;
        const POINT top = swapped ? boundary.CornerB : boundary.CornerA;
        const POINT right = swapped ? boundary.CornerA : boundary.CornerB;
        layout.Mirrored = Cross(top - l.Corner, right - l.Corner) < 0;
        layout.Outline.Corners = {top, boundary.Far, right, l.Corner};
        const double height = Distance(top, l.Corner);
        const double width = Distance(right, l.Corner);
        for (const SYMBOL_SIZE& size : KnownSizes()) {
            if (size.Rows > height / 0.8 || size.Columns > width / 0.8)
                continue;
            const double aspect = (height / size.Rows) / (width / size.Columns);
            if (aspect < 0.5 || aspect > 2)
                continue;
            layout.Outline.Rows = size.Rows;
            layout.Outline.Columns = size.Columns;
            const auto sampler = GRID_SAMPLER::Make(layout.Outline);
            if (!sampler)
                continue;
            int timing = 0, legs = 0;
            for (int c = 0; c < size.Columns; ++c) {
                const POINT t = sampler->Centre(0, c);
                timing += bits.DarkAt(t.X, t.Y) == (c % 2 == 0);
                const POINT b = sampler->Centre(size.Rows - 1, c);
                legs += bits.DarkAt(b.X, b.Y);
            }
            for (int r = 0; r < size.Rows; ++r) {
                const POINT t = sampler->Centre(r, size.Columns - 1);
                timing += bits.DarkAt(t.X, t.Y) == (r % 2 == 1);
                const POINT b = sampler->Centre(r, 0);
                legs += bits.DarkAt(b.X, b.Y);
            }
            const double count = size.Rows + size.Columns;
            layout.TimingScore = timing / count;
            if (layout.TimingScore >= 0.75 && legs / count >= 0.75)
                layouts.push_back(layout);
        }
    }
    std::stable_sort(layouts.begin(), layouts.end(), [](const DM_LAYOUT& a, const DM_LAYOUT& b) {
        if (a.TimingScore != b.TimingScore)
            return a.TimingScore > b.TimingScore;
        return !a.Mirrored && b.Mirrored;
    });
    return layouts;
}

std::optional<FOUND_SYMBOL> SampleAndDecode(const GRAY_VIEW& full, int scale,
                                            const DM_LAYOUT& layout) {
    GRID_OUTLINE outline = layout.Outline;
    for (POINT& p : outline.Corners)
        p = static_cast<double>(scale) * p;
    const auto sampler = GRID_SAMPLER::Make(outline);
    if (!sampler)
        return std::nullopt;
    const int rows = outline.Rows, columns = outline.Columns;
    const std::vector<double> levels = SampleLevels(full, *sampler, rows, columns);
    const auto level = [&](int r, int c) { return levels[static_cast<size_t>(r) * columns + c]; };
    // The finder gives the dark level, the light modules of the timing pattern the light one.
    double dark = 0, light = 0;
    for (int c = 0; c < columns; ++c) {
        dark += level(rows - 1, c);
        if (c % 2 == 1)
            light += level(0, c);
    }
    for (int r = 0; r < rows; ++r) {
        dark += level(r, 0);
        if (r % 2 == 0)
            light += level(r, columns - 1);
    }
    dark /= rows + columns;
    light /= rows / 2 + columns / 2;
    if (std::abs(light - dark) < 8)
        return std::nullopt;
    const double middle = (dark + light) / 2;
    const bool darkIsLow = dark < light;
    std::vector<uint8_t> modules(levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        modules[i] = (levels[i] < middle) == darkIsLow;
    auto symbol = DecodeDataMatrix(rows, columns, modules);
    if (!symbol) {
        // Second try: the modules nearest the middle level become erasures.
        const double margin = 0.12 * std::abs(light - dark);
        int undecided = 0;
        for (size_t i = 0; i < levels.size(); ++i)
            if (std::abs(levels[i] - middle) < margin) {
                modules[i] = 2;
                ++undecided;
            }
        if (undecided == 0)
            return std::nullopt;
        symbol = DecodeDataMatrix(rows, columns, modules);
        if (!symbol)
            return std::nullopt;
    }
    symbol->Corners = outline.Corners;
    symbol->Mirrored = layout.Mirrored;
    return symbol;
}

void FindDataMatrix(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found) {
    const int minSide = 8;
    std::vector<COMPONENT> regions = FindComponents(input.Bits, minSide);
    const size_t limit = input.TryHarder ? 400 : 120;
    if (regions.size() > limit)
        regions.resize(limit);
    for (const COMPONENT& region : regions) {
        const POINT centre{input.Scale * (region.MinX + region.MaxX + 1) / 2.0,
                           input.Scale * (region.MinY + region.MaxY + 1) / 2.0};
        if (std::any_of(found.begin(), found.end(),
                        [&](const FOUND_SYMBOL& s) { return Covers(s, centre); }))
            continue;
        if (region.BoxWidth() > 8 * region.BoxHeight() ||
            region.BoxHeight() > 8 * region.BoxWidth())
            continue;
        const auto quad = OutlineQuad(region);
        if (!quad)
            continue;
        const auto l = FindFinderL(input.Bits, *quad);
        if (!l)
            continue;
        const auto boundary = FitTimingSides(input.Bits, *l);
        if (!boundary)
            continue;
        const std::vector<DM_LAYOUT> layouts = ChooseLayouts(input.Bits, *boundary);
        bool read = false;
        for (size_t i = 0; i < layouts.size() && i < 4 && !read; ++i) {
            if (auto symbol = SampleAndDecode(input.Full, input.Scale, layouts[i])) {
                found.push_back(std::move(*symbol));
                read = true;
            }
        }
        if (!read && !layouts.empty() && input.Undecoded != nullptr)
            ++*input.Undecoded;
    }
}

} // namespace tessel
