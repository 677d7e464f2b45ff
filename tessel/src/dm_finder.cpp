// SPDX-License-Identifier: Apache-2.0
#include "dm_finder.h"

#include <algorithm>
#include <cmath>

#include "dm_decode.h"
#include "dm_refine.h"
#include "dm_regions.h"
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

struct BORDER_SCORE {
    double Timing = 0; // share of the timing pattern's steps that turn the way it is drawn
    double Legs = 0;   // share of the finder's modules that are dark
    bool DarkIsLow = true;
};

// How well the outline's border shows the finder and the timing pattern (ISO/IEC 16022,
// 5.1.1). The legs are judged on the binarisation the L came from; the timing pattern on
// the gray picture, step by step between neighbouring modules, since modules of one or two
// pixels smear into gray in any binarisation but keep the turns of their levels, and a
// comparison of neighbours is blind to light falling off across the symbol.
std::optional<BORDER_SCORE> ScoreBorder(const GRAY_VIEW& full, int scale, const BIT_MATRIX& bits,
                                        const GRID_OUTLINE& outline) {
    const auto sampler = GRID_SAMPLER::Make(outline);
    if (!sampler)
        return std::nullopt;
    const int rows = outline.Rows, columns = outline.Columns;
    const auto level = [&](int r, int c) {
        const POINT p = static_cast<double>(scale) * sampler->Centre(r, c);
        return full.Sample(p.X, p.Y);
    };
    BORDER_SCORE score;
    int legs = 0;
    double legLevel = 0, timingLevel = 0;
    std::vector<double> timing; // the top row left to right, then the right column downwards
    timing.reserve(static_cast<size_t>(rows) + static_cast<size_t>(columns));
    // A leg's module is judged on both: its centre is mapped once.
    const auto leg = [&](int r, int c) {
        const POINT b = sampler->Centre(r, c);
        legs += bits.DarkAt(b.X, b.Y);
        const POINT p = static_cast<double>(scale) * b;
        legLevel += full.Sample(p.X, p.Y);
    };
    for (int c = 0; c < columns; ++c) {
        leg(rows - 1, c);
        timing.push_back(level(0, c));
    }
    for (int r = 0; r < rows; ++r) {
        leg(r, 0);
        if (r > 0)
            timing.push_back(level(r, columns - 1));
    }
    for (const double t : timing)
        timingLevel += t;
    // The symbol's dark modules are the lower levels unless the picture is light on dark.
    const bool darkIsLow = legLevel / (rows + columns) < timingLevel / timing.size();
    score.DarkIsLow = darkIsLow;
    // Along the top row dark modules sit in even columns; the corner module (0, columns - 1)
    // is light and the right column's dark modules sit in odd rows, so the whole walk
    // alternates, starting dark.
    int turns = 0;
    for (size_t i = 0; i + 1 < timing.size(); ++i) {
        const bool firstDarker = darkIsLow ? timing[i] < timing[i + 1] : timing[i] > timing[i + 1];
        turns += firstDarker == (i % 2 == 0);
    }
    score.Timing = static_cast<double>(turns) / static_cast<double>(timing.size() - 1);
    score.Legs = static_cast<double>(legs) / (rows + columns);
    return score;
}

// A timing side traced a pixel off tilts the grid by a module at its far end when modules
// are two pixels wide; the true size then scores little better than chance. Such sizes get
// their outline fitted to the fixed patterns and are judged again.
// Modules narrower than a pixel cannot be told apart; a fine grid laid over a blot would
// find a timing pattern in its noise. The margin allows for the traced corners' error.
constexpr double kMinModule = 0.95;

constexpr double kDoubtfulTiming = 0.55;
constexpr size_t kDoubtfulFits = 6;

// Whether b is a's square grid transposed: its first and third corners exchanged.
bool Transposes(const GRID_OUTLINE& a, const GRID_OUTLINE& b) {
    const auto same = [](POINT p, POINT q) { return p.X == q.X && p.Y == q.Y; };
    return a.Rows == a.Columns && b.Rows == a.Rows && b.Columns == a.Columns &&
           same(a.Corners[0], b.Corners[2]) && same(a.Corners[2], b.Corners[0]) &&
           same(a.Corners[1], b.Corners[1]) && same(a.Corners[3], b.Corners[3]);
}

std::vector<DM_LAYOUT> FitDoubtfulLayouts(const GRAY_VIEW& full, int scale, const BIT_MATRIX& bits,
                                          std::vector<DM_LAYOUT> doubtful) {
    std::stable_sort(doubtful.begin(), doubtful.end(), [](const DM_LAYOUT& a, const DM_LAYOUT& b) {
        return a.TimingScore > b.TimingScore;
    });
    if (doubtful.size() > kDoubtfulFits)
        doubtful.resize(kDoubtfulFits);
    std::vector<DM_LAYOUT> accepted;
    struct FIT {
        DM_LAYOUT Layout;
        GRID_OUTLINE Outline;
        bool GivenUp = false;
    };
    std::vector<FIT> fitted; // each layout fitted, and its fit
    const auto working = [scale](GRID_OUTLINE outline) {
        for (POINT& p : outline.Corners)
            p = (1.0 / scale) * p;
        return outline;
    };
    for (DM_LAYOUT& layout : doubtful) {
        // A square size read either way round (the mirror image's reading) is the same four
        // corners with the first and third exchanged, over the same fixed patterns: one fit
        // serves both.
        const auto twin = std::find_if(fitted.begin(), fitted.end(), [&](const FIT& f) {
            return f.Layout.DarkIsLow == layout.DarkIsLow &&
                   Transposes(f.Layout.Outline, layout.Outline);
        });
        GRID_OUTLINE outline = layout.Outline;
        if (twin != fitted.end()) {
            if (twin->GivenUp)
                continue;
            outline = twin->Outline;
            std::swap(outline.Corners[0], outline.Corners[2]);
        } else {
            for (POINT& p : outline.Corners)
                p = static_cast<double>(scale) * p;
            // Most doubtful sizes are a grid laid by chance over noise or text. Once a
            // quarter-module fit leaves its timing pattern no better than a doubtful size's,
            // the finer fits are not worth their work: a true size so fitted has shown it
            // clearly (over the corpus, every size accepted after the whole fit scored 0.62
            // or more there, against the bar's 0.55).
            bool givenUp = false;
            outline = FitOutlineToPatterns(
                full, outline, layout.DarkIsLow, [&](const GRID_OUTLINE& coarse) {
                    const auto coarseScore = ScoreBorder(full, scale, bits, working(coarse));
                    givenUp = !coarseScore || coarseScore->Timing < kDoubtfulTiming;
                    return !givenUp;
                });
            outline = working(outline);
            fitted.push_back({layout, outline, givenUp});
            if (givenUp)
                continue;
        }
        const auto score = ScoreBorder(full, scale, bits, outline);
        if (score && score->Timing >= 0.75) {
            layout.Outline = outline;
            layout.TimingScore = score->Timing;
            accepted.push_back(layout);
        }
    }
    return accepted;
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
    // A lone L is a triangle whose hypotenuse is cut by the legs' width: the outer corners of
    // the finder's two end modules lie a module's width off the diagonal, against the whole
    // symbol's width for the L's corner. Taken for a corner, such a point leaves a side one
    // module long that a large module makes long enough to pass for a leg of the L. A side
    // that reaches less than half as far from the diagonal as the other is no corner: the
    // missing fourth completes the parallelogram. (A whole symbol's region misses only its
    // light corner module and reaches nearly as far on both sides.)
    constexpr double kFlatSide = 0.5;
    if (farB < kFlatSide * farD)
        return std::array<POINT, 4>{hull[a], hull[c] + hull[a] - hull[d], hull[c], hull[d]};
    if (farD < kFlatSide * farB)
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

namespace {

// The timing sides fitted by walks that start `outside` times the leg's length beyond where
// the parallelogram puts them.
std::optional<DM_BOUNDARY> FitTimingSidesFrom(const BIT_MATRIX& bits, const DM_FINDER_L& l,
                                              double outside) {
    const double lengthA = Distance(l.Corner, l.EndA);
    const double lengthB = Distance(l.Corner, l.EndB);
    const POINT far = l.EndA + l.EndB - l.Corner;
    const SIDE_SCAN scanA{l.EndA,
                          far,
                          Normalised(l.Corner - l.EndA),
                          2 + outside * lengthA,
                          2 + 0.3 * lengthA,
                          std::clamp(static_cast<int>(lengthB / 1.5), 12, 120)};
    const SIDE_SCAN scanB{l.EndB,
                          far,
                          Normalised(l.Corner - l.EndB),
                          2 + outside * lengthB,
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

} // namespace

std::optional<DM_BOUNDARY> FitTimingSides(const BIT_MATRIX& bits, const DM_FINDER_L& l,
                                          TIMING_WALK walk) {
    // Under perspective the far corner strays from the parallelogram's: the walks start well
    // outside. Where that reaches past the symbol's quiet zone into printed text beside it
    // (a label's, or a long rectangle's, whose short side gives it little room), the walks
    // end on the text; they start again close by.
    constexpr double kWide = 0.15, kClose = 0.04;
    if (walk == TIMING_WALK::Close)
        return FitTimingSidesFrom(bits, l, kClose);
    if (auto boundary = FitTimingSidesFrom(bits, l, kWide))
        return boundary;
    return FitTimingSidesFrom(bits, l, kClose);
}

std::vector<DM_LAYOUT> ChooseLayouts(const GRAY_VIEW& full, int scale, const BIT_MATRIX& bits,
                                     const DM_BOUNDARY& boundary, bool* plausible) {
    std::vector<DM_LAYOUT> layouts, doubtful;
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
        // The far corner as traced, and as the parallelogram of the other three puts it. On a
        // long thin symbol a timing side traced a fraction of a pixel askew makes the short
        // sides differ, which the perspective map stretches into a drift along the whole
        // length; most symbols are photographed near enough square-on for the parallelogram.
        const POINT parallel = top + right - l.Corner;
        const bool distinct = Distance(parallel, boundary.Far) > 0.1;
        for (const SYMBOL_SIZE& size : KnownSizes()) {
            if (size.Rows > height / kMinModule || size.Columns > width / kMinModule)
                continue;
            const double aspect = (height / size.Rows) / (width / size.Columns);
            if (aspect < 0.5 || aspect > 2)
                continue;
            layout.Outline.Rows = size.Rows;
            layout.Outline.Columns = size.Columns;
            layout.Outline.Corners[1] = boundary.Far;
            auto score = ScoreBorder(full, scale, bits, layout.Outline);
            const double module = std::min(height / size.Rows, width / size.Columns);
            if (distinct && Distance(parallel, boundary.Far) < module) {
                DM_LAYOUT other = layout;
                other.Outline.Corners[1] = parallel;
                const auto otherScore = ScoreBorder(full, scale, bits, other.Outline);
                if (otherScore && (!score || otherScore->Timing > score->Timing)) {
                    score = otherScore;
                    layout.Outline = other.Outline;
                }
            }
            if (!score || score->Legs < 0.75)
                continue;
            layout.TimingScore = score->Timing;
            layout.DarkIsLow = score->DarkIsLow;
            if (score->Timing >= 0.75)
                layouts.push_back(layout);
            else if (score->Timing >= kDoubtfulTiming)
                doubtful.push_back(layout);
        }
    }
    if (plausible != nullptr)
        *plausible = !layouts.empty() || !doubtful.empty();
    if (layouts.empty())
        layouts = FitDoubtfulLayouts(full, scale, bits, std::move(doubtful));
    std::stable_sort(layouts.begin(), layouts.end(), [](const DM_LAYOUT& a, const DM_LAYOUT& b) {
        if (a.TimingScore != b.TimingScore)
            return a.TimingScore > b.TimingScore;
        return !a.Mirrored && b.Mirrored;
    });
    return layouts;
}

namespace {

// Sets the threshold between the finder's dark level and the timing pattern's light one
// over the modules' sampled levels and decodes; none unless Reed-Solomon accepts. darkIsLow
// tells the polarity found.
std::optional<FOUND_SYMBOL> DecodeLevels(const std::vector<double>& levels, int rows, int columns,
                                         bool& darkIsLow) {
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
    const int lightTimingModules = rows / 2 + columns / 2; // every other one is light
    light /= lightTimingModules;
    darkIsLow = dark < light;
    if (std::abs(light - dark) < 8)
        return std::nullopt;
    const double middle = (dark + light) / 2;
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
    }
    return symbol;
}

// Samples the outline's modules through its one map and decodes them.
std::optional<FOUND_SYMBOL> DecodeOutline(const GRAY_VIEW& full, const GRID_OUTLINE& outline,
                                          bool& darkIsLow) {
    const auto sampler = GRID_SAMPLER::Make(outline);
    if (!sampler)
        return std::nullopt;
    auto symbol = DecodeLevels(SampleLevels(full, *sampler, outline.Rows, outline.Columns),
                               outline.Rows, outline.Columns, darkIsLow);
    if (symbol)
        symbol->Corners = outline.Corners;
    return symbol;
}

} // namespace

std::optional<FOUND_SYMBOL> SampleAndDecode(const GRAY_VIEW& full, int scale,
                                            const DM_LAYOUT& layout) {
    GRID_OUTLINE outline = layout.Outline;
    for (POINT& p : outline.Corners)
        p = static_cast<double>(scale) * p;
    bool darkIsLow = true;
    auto symbol = DecodeOutline(full, outline, darkIsLow);
    if (!symbol) {
        // The traced corners may lie off by a pixel, a good part of a small module: fit them
        // to the fixed patterns and sample again.
        const GRID_OUTLINE fitted = FitOutlineToPatterns(full, outline, darkIsLow);
        symbol = DecodeOutline(full, fitted, darkIsLow);
        if (!symbol) {
            // A large symbol whose modules stray from the one map unevenly (a lens, a bent
            // label, spread dots): each data region fitted to its own frame.
            const std::vector<double> levels = SampleLevelsByRegion(full, fitted, darkIsLow);
            if (!levels.empty())
                symbol = DecodeLevels(levels, fitted.Rows, fitted.Columns, darkIsLow);
            if (symbol)
                symbol->Corners = fitted.Corners;
        }
    }
    if (symbol)
        symbol->Mirrored = layout.Mirrored;
    return symbol;
}

namespace {

struct BOUNDARY_READING {
    bool Read = false;
    bool Plausible = false; // some size's timing pattern came near enough to be tried
    bool Undecoded = false; // some size was sampled and failed
};

// Tries the likeliest sizes of one boundary; a symbol read is appended to found.
BOUNDARY_READING ReadBoundary(const FINDER_INPUT& input, const DM_BOUNDARY& boundary,
                              std::vector<FOUND_SYMBOL>& found) {
    BOUNDARY_READING reading;
    const std::vector<DM_LAYOUT> layouts =
        ChooseLayouts(input.Full, input.Scale, input.Bits, boundary, &reading.Plausible);
    reading.Undecoded = !layouts.empty();
    for (size_t i = 0; i < layouts.size() && i < 4; ++i) {
        if (auto symbol = SampleAndDecode(input.Full, input.Scale, layouts[i])) {
            found.push_back(std::move(*symbol));
            reading.Read = true;
            break;
        }
    }
    return reading;
}

// Two fits a fraction of a pixel apart read alike: the second is not worth its sampling.
bool SameBoundary(const DM_BOUNDARY& a, const DM_BOUNDARY& b) {
    constexpr double kApart = 0.3;
    return Distance(a.CornerA, b.CornerA) < kApart && Distance(a.CornerB, b.CornerB) < kApart &&
           Distance(a.Far, b.Far) < kApart;
}

} // namespace

void FindDataMatrix(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found) {
    const int minSide = 8;
    // The longest rectangle, 8 x 144, is 18 times as wide as high; a little more for the
    // quiet zone's or a neighbour's pixels that join its region.
    constexpr int kMaxAspect = 20;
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
        if (region.BoxWidth() > kMaxAspect * region.BoxHeight() ||
            region.BoxHeight() > kMaxAspect * region.BoxWidth())
            continue;
        const auto quad = OutlineQuad(region);
        if (!quad)
            continue;
        const auto l = FindFinderL(input.Bits, *quad);
        if (!l)
            continue;
        // The wide walks may close on something darker that borders a quiet zone (the edge
        // of a marked patch, text, the picture's edge) and still give a tidy quadrilateral
        // whose sizes fail; the close walks then find the symbol's own timing sides.
        const auto wide = FitTimingSides(input.Bits, *l, TIMING_WALK::Wide);
        if (!wide)
            continue; // the wide fit already fell back to the close walks
        BOUNDARY_READING reading = ReadBoundary(input, *wide, found);
        if (!reading.Read) {
            const auto close = FitTimingSides(input.Bits, *l, TIMING_WALK::Close);
            if (close && !SameBoundary(*wide, *close)) {
                const BOUNDARY_READING again = ReadBoundary(input, *close, found);
                reading = {again.Read, reading.Plausible || again.Plausible,
                           reading.Undecoded || again.Undecoded};
            }
        }
        // A finder whose timing pattern nearly matches some size counts as a candidate.
        if (input.Candidates != nullptr && reading.Plausible)
            ++*input.Candidates;
        // An L that reads no size may be the quiet zone of a symbol of the other polarity.
        if (!reading.Read && input.Unread != nullptr)
            ++*input.Unread;
        if (!reading.Read && reading.Undecoded && input.Undecoded != nullptr)
            ++*input.Undecoded;
    }
}

} // namespace tessel
