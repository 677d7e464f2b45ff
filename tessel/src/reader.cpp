// SPDX-License-Identifier: Apache-2.0
#include "reader.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "aztec_finder.h"
#include "dm_finder.h"
#include "join_dots.h"

namespace tessel {
namespace {

struct FINDER_ENTRY {
    int Symbology;
    FINDER Find;
};

// The symbologies' finders, each run over every binarisation. Aztec first: its bullseyes are
// found by one scan of the rows, and a symbol read covers its data layers, whose dark blobs
// the Data Matrix finder would otherwise take one by one for finder patterns.
constexpr FINDER_ENTRY kFinders[] = {
    {kAztec, FindAztec},
    {kDataMatrix, FindDataMatrix},
};

// Pictures above this many pixels are searched at a reduced size and sampled at full size.
constexpr double kWorkingPixels = 2.5e6;
// Pictures up to this many pixels try every binarisation whatever the first ones found.
constexpr double kSmallPixels = 0.5e6;

POINT Middle(const FOUND_SYMBOL& s) {
    return 0.25 * (s.Corners[0] + s.Corners[1] + s.Corners[2] + s.Corners[3]);
}

double Extent(const FOUND_SYMBOL& s) {
    return std::max(Distance(s.Corners[0], s.Corners[2]), Distance(s.Corners[1], s.Corners[3]));
}

// Top to bottom, then left to right; symbols whose middles lie within half a symbol of each
// other's height count as one line.
void SortReadingOrder(std::vector<FOUND_SYMBOL>& symbols) {
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const FOUND_SYMBOL& a, const FOUND_SYMBOL& b) {
                         const POINT ma = Middle(a), mb = Middle(b);
                         const double band = 0.25 * std::min(Extent(a), Extent(b));
                         if (std::abs(ma.Y - mb.Y) > band)
                             return ma.Y < mb.Y;
                         return ma.X < mb.X;
                     });
}

// One symbol read twice (in two binarisations, or as overlapping regions) is kept once.
void DropRepeats(std::vector<FOUND_SYMBOL>& symbols) {
    std::vector<FOUND_SYMBOL> kept;
    for (FOUND_SYMBOL& s : symbols) {
        const POINT m = Middle(s);
        const bool repeat = std::any_of(kept.begin(), kept.end(), [&](const FOUND_SYMBOL& k) {
            return k.Symbology == s.Symbology && Covers(k, m);
        });
        if (!repeat)
            kept.push_back(std::move(s));
    }
    symbols = std::move(kept);
}

} // namespace

bool Covers(const FOUND_SYMBOL& symbol, POINT p) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const double c =
            Cross(symbol.Corners[(i + 1) % 4] - symbol.Corners[i], p - symbol.Corners[i]);
        positive += c > 0;
        negative += c < 0;
    }
    return positive == 0 || negative == 0;
}

namespace {

struct BINARISATION {
    Polarity Side;
    bool Local;
    int BlockSize;
    int JoinRadius = 0; // gaps between dots closed up to twice this many pixels; 0: none
};

// One pass: each binarisation in turn through every finder, stopping at the first that
// reads (trying harder looks on), unless that binarisation, dark on light, also showed a
// finder L it could not read: a light-on-dark symbol on white paper shows its dark quiet
// zone as such an L, so the light-on-dark binarisations are tried as well. candidates
// counts what the finders took for a symbol.
void ReadPass(const GRAY_VIEW& picture, const GRAY_VIEW& working, int scale,
              const std::vector<BINARISATION>& binarisations, const READ_OPTIONS& options,
              READ_OUTCOME& outcome, int& candidates) {
    std::vector<FOUND_SYMBOL>& found = outcome.Symbols;
    const bool harder = options.Effort == EFFORT::Harder;
    const auto enough = [&] {
        return options.MaxSymbols > 0 && static_cast<int>(found.size()) >= options.MaxSymbols;
    };
    int localCandidates = 0;
    std::optional<int> globalThreshold; // the same for both polarities
    bool otherSideOnly = false;         // a dark-on-light binarisation read, and left an L unread
    for (const BINARISATION& b : binarisations) {
        if (otherSideOnly && b.Side == Polarity::DarkOnLight)
            continue;
        // Where the local binarisation shows no candidate at all (no finder whose timing comes
        // near a size, no bullseye the gray picture confirms), the global one seldom finds
        // one: on a large picture without a symbol (noise, a photograph) it is not worth its
        // time. Small pictures, cheap to binarise, keep it for the odd symbol of tiny modules
        // only a global threshold separates.
        const bool large = static_cast<double>(working.Width) * working.Height > kSmallPixels;
        if (!b.Local && localCandidates == 0 && large && !harder)
            continue;
        LOCAL_THRESHOLD_OPTIONS blocks;
        blocks.BlockSize = b.BlockSize;
        if (!b.Local && !globalThreshold)
            globalThreshold = GlobalThreshold(working);
        BIT_MATRIX bits = b.Local ? BinariseLocal(working, blocks, b.Side)
                                  : BinariseAt(working, *globalThreshold, b.Side);
        if (b.JoinRadius > 0)
            bits = JoinDots(bits, b.JoinRadius);
        int seen = 0, unread = 0;
        const FINDER_INPUT input{picture, working, bits, scale, harder, &outcome.Undecoded,
                                 &seen,   &unread};
        for (const FINDER_ENTRY& finder : kFinders)
            if ((options.Symbologies & finder.Symbology) != 0 && !enough())
                finder.Find(input, found);
        if (b.Local)
            localCandidates = seen;
        candidates += seen;
        // A picture read in one binarisation rarely hides more symbols from it; trying
        // harder looks on.
        if (enough())
            break;
        if (!found.empty() && !harder) {
            if (otherSideOnly || b.Side != Polarity::DarkOnLight || unread == 0)
                break;
            otherSideOnly = true;
        }
    }
}

// Gaps between dots closed up to twice this many pixels: the gaps of dots printed at up to
// about a dozen pixels a module, while a light module of small ones may close as well (the
// finder then sees the whole symbol as one region, whose outline serves it as well).
constexpr int kDotGapRadius = 3;

// Where position i of a doubled axis of size pixels takes its level from: the source pixels
// either side of (i + 0.5) / 2 and the far one's weight in quarters, as bilinear interpolation
// there weighs them (clamped at the ends).
struct DOUBLED_TAP {
    int Near = 0, Far = 0, Quarters = 0;
};

std::vector<DOUBLED_TAP> DoubledTaps(int size) {
    std::vector<DOUBLED_TAP> taps(2 * static_cast<size_t>(size));
    for (int i = 0; i < 2 * size; ++i) {
        const int k = i / 2;
        if (i % 2 == 0)
            taps[static_cast<size_t>(i)] = k == 0 ? DOUBLED_TAP{0, 0, 0} : DOUBLED_TAP{k - 1, k, 3};
        else
            taps[static_cast<size_t>(i)] =
                k + 1 < size ? DOUBLED_TAP{k, k + 1, 1} : DOUBLED_TAP{k, k, 0};
    }
    return taps;
}

// The picture twice the size, each new pixel interpolated: modules of one or two pixels
// whose edges the binarisations and the traced outlines blur get room. The weights are
// quarters, so whole numbers in sixteenths give the interpolated levels exactly, rounded.
GRAY_IMAGE Enlarge(const GRAY_VIEW& picture) {
    GRAY_IMAGE out;
    out.Width = 2 * picture.Width;
    out.Height = 2 * picture.Height;
    out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height);
    const std::vector<DOUBLED_TAP> columns = DoubledTaps(picture.Width);
    const std::vector<DOUBLED_TAP> rows = DoubledTaps(picture.Height);
    for (int y = 0; y < out.Height; ++y) {
        const DOUBLED_TAP& row = rows[static_cast<size_t>(y)];
        const uint8_t* nearRow =
            picture.Pixels + static_cast<std::ptrdiff_t>(row.Near) * picture.Stride;
        const uint8_t* farRow =
            picture.Pixels + static_cast<std::ptrdiff_t>(row.Far) * picture.Stride;
        uint8_t* target = out.Pixels.data() + static_cast<size_t>(y) * out.Width;
        for (int x = 0; x < out.Width; ++x) {
            const DOUBLED_TAP& column = columns[static_cast<size_t>(x)];
            const auto along = [&](const uint8_t* r) {
                return (4 - column.Quarters) * r[column.Near] + column.Quarters * r[column.Far];
            };
            const int sixteenths =
                (4 - row.Quarters) * along(nearRow) + row.Quarters * along(farRow);
            target[x] = static_cast<uint8_t>((sixteenths + 8) >> 4);
        }
    }
    return out;
}

// Dot-printed symbols show no solid finder leg to any binarisation; their dots joined, they
// do. The last resort of small pictures only (a label's crop, a close-up of a marked part):
// on a large picture the passes would cost every picture without a symbol.
void ReadDotPrinted(const GRAY_VIEW& picture, const GRAY_VIEW& working, int scale, int block,
                    const READ_OPTIONS& options, READ_OUTCOME& outcome) {
    std::vector<BINARISATION> joined;
    for (const Polarity polarity : {Polarity::DarkOnLight, Polarity::LightOnDark}) {
        // A picture whose symbol was found whole but not decoded (a damaged label, most
        // often) is seldom dot-printed: it gets the dark dots alone, half the work.
        if (polarity == Polarity::LightOnDark && outcome.Undecoded > 0)
            break;
        joined.push_back({polarity, true, block, kDotGapRadius});
        // A blurred dot is thinner to a local threshold than to the global one.
        joined.push_back({polarity, false, 0, kDotGapRadius});
    }
    int candidates = 0;
    ReadPass(picture, working, scale, joined, options, outcome, candidates);
}

// Pictures up to this many pixels are read enlarged when nothing else reads a symbol found.
constexpr double kEnlargePixels = 0.3e6;

} // namespace

READ_OUTCOME ReadSymbols(const GRAY_VIEW& picture, const READ_OPTIONS& options) {
    READ_OUTCOME outcome;
    std::vector<FOUND_SYMBOL>& found = outcome.Symbols;
    if (picture.Empty() || picture.Width < 8 || picture.Height < 8)
        return outcome;
    int scale = 1;
    // The picture is read at 1/scale of its size, whole pixels a side.
    const auto scaledPixels = [&picture](int by) {
        const int width = picture.Width / by;
        const int height = picture.Height / by;
        return static_cast<double>(width) * height;
    };
    while (scaledPixels(scale) > kWorkingPixels)
        ++scale;
    GRAY_IMAGE reduced;
    if (scale > 1)
        reduced = Downscale(picture, scale);
    const GRAY_VIEW working = scale > 1 ? reduced.View() : picture;

    // Cheap passes first, dearer ones only while nothing has been read: the local and the
    // global threshold, each polarity; then the picture enlarged, only where the first pass
    // showed a candidate (a finder near a size, a confirmed bullseye), so that a picture
    // without a symbol costs one pass. Fast is the local threshold of each polarity alone;
    // trying harder adds finer threshold blocks.
    const int block = std::clamp(std::min(working.Width, working.Height) / 64, 8, 24);
    const bool fast = options.Effort == EFFORT::Fast;
    std::vector<BINARISATION> first, finer;
    for (const Polarity polarity : {Polarity::DarkOnLight, Polarity::LightOnDark}) {
        first.push_back({polarity, true, block});
        if (!fast)
            first.push_back({polarity, false, 0});
        finer.push_back({polarity, true, std::max(4, block / 2)});
    }
    int candidates = 0;
    ReadPass(picture, working, scale, first, options, outcome, candidates);
    if (options.Effort == EFFORT::Harder)
        ReadPass(picture, working, scale, finer, options, outcome, candidates);
    const double pixels = static_cast<double>(picture.Width) * picture.Height;
    if (!fast && found.empty() && candidates > 0 && pixels <= kEnlargePixels) {
        const GRAY_IMAGE enlarged = Enlarge(picture);
        READ_OPTIONS once = options;
        once.Effort = EFFORT::Fast;
        READ_OUTCOME twice = ReadSymbols(enlarged.View(), once);
        for (FOUND_SYMBOL& s : twice.Symbols) {
            for (POINT& corner : s.Corners)
                corner = 0.5 * corner;
            found.push_back(std::move(s));
        }
    }
    if (!fast && found.empty() &&
        working.Width * static_cast<double>(working.Height) <= kSmallPixels)
        ReadDotPrinted(picture, working, scale, block, options, outcome);
    DropRepeats(found);
    SortReadingOrder(found);
    if (options.MaxSymbols > 0 && static_cast<int>(found.size()) > options.MaxSymbols)
        found.resize(static_cast<size_t>(options.MaxSymbols));
    return outcome;
}

} // namespace tessel
