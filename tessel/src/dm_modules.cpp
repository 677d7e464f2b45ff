#include "dm_modules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dm_decode.h"

namespace tessel {
namespace {

// A level that varies linearly across the symbol: a + b column + c row.
struct LEVEL_PLANE {
    double A = 0, B = 0, C = 0;
    double At(int row, int column) const { return A + B * column + C * row; }
};

// Least squares over (row, column, level) samples; a flat plane at their mean when they
// do not span both directions or when flat is asked for.
LEVEL_PLANE FitPlane(const std::vector<std::array<double, 3>>& samples, bool flat) {
    double n = 0, sr = 0, sc = 0, sl = 0;
    for (const auto& [r, c, l] : samples) {
        n += 1;
        sr += r;
        sc += c;
        sl += l;
    }
    if (n == 0)
        return {};
    const double mr = sr / n, mc = sc / n, ml = sl / n;
    if (flat)
        return {ml, 0, 0};
    double rr = 0, cc = 0, rc = 0, rl = 0, cl = 0;
    for (const auto& [r, c, l] : samples) {
        rr += (r - mr) * (r - mr);
        cc += (c - mc) * (c - mc);
        rc += (r - mr) * (c - mc);
        rl += (r - mr) * (l - ml);
        cl += (c - mc) * (l - ml);
    }
    const double det = rr * cc - rc * rc;
    if (std::abs(det) < 1e-9)
        return {ml, 0, 0};
    LEVEL_PLANE plane;
    plane.C = (rl * cc - cl * rc) / det;
    plane.B = (cl * rr - rl * rc) / det;
    plane.A = ml - plane.B * mc - plane.C * mr;
    return plane;
}

// The threshold of every module and the contrast around it, from planes through the dark
// finder modules and the light timing modules: light that falls off across a photographed
// label moves both, and a single middle level would cut the far side wrongly.
struct THRESHOLDS {
    std::vector<double> Middle, Contrast;
    bool DarkIsLow = true;
};

std::optional<THRESHOLDS> BorderThresholds(const std::vector<double>& levels, int rows, int columns,
                                           bool flat) {
    const auto level = [&](int r, int c) { return levels[static_cast<size_t>(r) * columns + c]; };
    std::vector<std::array<double, 3>> dark, light;
    for (int c = 0; c < columns; ++c) {
        dark.push_back({double(rows - 1), double(c), level(rows - 1, c)});
        if (c % 2 == 1)
            light.push_back({0.0, double(c), level(0, c)});
    }
    for (int r = 0; r < rows - 1; ++r) {
        dark.push_back({double(r), 0.0, level(r, 0)});
        if (r % 2 == 0)
            light.push_back({double(r), double(columns - 1), level(r, columns - 1)});
    }
    // Flat: the means alone, first, since a plane fitted to a damaged border can tilt worse
    // than the light does.
    const LEVEL_PLANE darkPlane = FitPlane(dark, flat), lightPlane = FitPlane(light, flat);
    THRESHOLDS t;
    t.Middle.resize(levels.size());
    t.Contrast.resize(levels.size());
    double meanContrast = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double d = darkPlane.At(r, c), l = lightPlane.At(r, c);
            const size_t i = static_cast<size_t>(r) * columns + c;
            t.Middle[i] = (d + l) / 2;
            t.Contrast[i] = std::abs(l - d);
            meanContrast += l - d;
        }
    meanContrast /= static_cast<double>(levels.size());
    if (std::abs(meanContrast) < 8)
        return std::nullopt;
    t.DarkIsLow = meanContrast > 0;
    return t;
}

// Decodes the levels against the thresholds: first every module decided, then with the
// modules nearest their threshold as erasures, more of them each time.
std::optional<FOUND_SYMBOL> DecodeLevels(const std::vector<double>& levels, const THRESHOLDS& t,
                                         int rows, int columns) {
    std::vector<uint8_t> modules(levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        modules[i] = (levels[i] < t.Middle[i]) == t.DarkIsLow;
    if (auto symbol = DecodeDataMatrix(rows, columns, modules))
        return symbol;
    size_t erased = 0;
    for (const double margin : {0.12, 0.25}) {
        size_t undecided = 0;
        for (size_t i = 0; i < levels.size(); ++i)
            if (std::abs(levels[i] - t.Middle[i]) < margin * t.Contrast[i]) {
                modules[i] = 2;
                ++undecided;
            }
        if (undecided == erased)
            continue; // the same erasures as the last try
        erased = undecided;
        if (auto symbol = DecodeDataMatrix(rows, columns, modules))
            return symbol;
    }
    return std::nullopt;
}

std::optional<FOUND_SYMBOL> ReadAt(const GRAY_VIEW& full, const GRID_SAMPLER& sampler, int rows,
                                   int columns, bool& darkIsLow) {
    const std::vector<double> levels = SampleLevels(full, sampler, rows, columns);
    for (const bool flat : {true, false}) {
        const auto thresholds = BorderThresholds(levels, rows, columns, flat);
        if (!thresholds)
            return std::nullopt;
        darkIsLow = thresholds->DarkIsLow;
        if (auto symbol = DecodeLevels(levels, *thresholds, rows, columns))
            return symbol;
    }
    return std::nullopt;
}

} // namespace

std::optional<FOUND_SYMBOL> ReadGridModules(const GRAY_VIEW& full, const GRID_OUTLINE& outline,
                                            bool& darkIsLow, bool shifts) {
    const auto sampler = GRID_SAMPLER::Make(outline);
    if (!sampler)
        return std::nullopt;
    auto symbol = ReadAt(full, *sampler, outline.Rows, outline.Columns, darkIsLow);
    if (!symbol && shifts) {
        // Modules of two or three pixels sampled a third of a module off their centres read
        // their neighbours' edges: the whole grid moved that far each way.
        static constexpr double kShift = 1.0 / 3;
        static constexpr int kDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const HOMOGRAPHY::LOCAL middle = sampler->Around(outline.Rows / 2, outline.Columns / 2);
        for (const auto& d : kDirections) {
            GRID_OUTLINE moved = outline;
            const POINT step = kShift * (d[0] * middle.AlongU + d[1] * middle.AlongV);
            for (POINT& p : moved.Corners)
                p = p + step;
            const auto shifted = GRID_SAMPLER::Make(moved);
            bool shiftedDark = darkIsLow;
            if (shifted &&
                (symbol = ReadAt(full, *shifted, outline.Rows, outline.Columns, shiftedDark)))
                break;
        }
    }
    if (symbol)
        symbol->Corners = outline.Corners;
    return symbol;
}

} // namespace tessel
