// SPDX-License-Identifier: Apache-2.0
#include "aztec_finder.h"

#include <algorithm>

#include "az_refine.h"
#include "az_ring.h"
#include "az_view.h"
#include "aztec.h"

namespace tessel {
namespace {

std::optional<FOUND_SYMBOL> Found(const AZ_VIEW& view, const aztec::SymbolReading& reading) {
    FOUND_SYMBOL symbol;
    symbol.Symbology = kAztec;
    symbol.Text = reading.data.bytes;
    const double e = aztec::SymbolRadius(reading.mode.shape) + 0.5;
    const aztec::Point unit[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const aztec::Point q = reading.orientation.Apply(unit[i]);
        symbol.Corners[static_cast<size_t>(i)] = view.Map.Map({e * q.x, e * q.y});
    }
    symbol.Facts = reading.data.facts;
    symbol.Mirrored = reading.orientation.mirrored;
    return symbol;
}

std::optional<FOUND_SYMBOL> ReadThrough(AZ_VIEW& view, bool compact, std::vector<POINT>& from,
                                        std::vector<POINT>& to) {
    const aztec::ModuleSampler sample = [&view](aztec::Point p) { return view.Module(p); };
    const aztec::SymbolReading ring = aztec::ReadModeRing(sample, compact);
    if (ring.error != aztec::Error::None)
        return std::nullopt;
    RefineOutward(view, ring.mode.shape, ring.orientation, from, to);
    aztec::SymbolReading reading;
    if (ring.mode.shape.compact) {
        // The fitted map reads the outer layers and gives the corners; should the fit have
        // strayed (a symbol cut by the picture's edge, say), the bullseye's map is tried.
        const HOMOGRAPHY unfitted = view.Map;
        FitMapToModules(view, aztec::SymbolRadius(ring.mode.shape));
        reading = aztec::ReadSymbol(sample, compact);
        if (reading.error != aztec::Error::None) {
            view.Map = unfitted;
            reading = aztec::ReadSymbol(sample, compact);
        }
    } else {
        reading = aztec::ReadSymbol(sample, compact);
    }
    if (reading.error != aztec::Error::None)
        return std::nullopt;
    // A rune is the bullseye and its ring alone (ISO/IEC 24778, 9): a compact symbol whose
    // damaged mode message happens to check as a rune still shows its data layers around it.
    if (aztec::IsRune(reading.mode.shape) && RingShare(view, 6, 1) > 0.15)
        return std::nullopt;
    return Found(view, reading);
}

} // namespace

std::optional<FOUND_SYMBOL> ReadAztecAt(const FINDER_INPUT& input, const AZ_CANDIDATE& candidate,
                                        bool* confirmed) {
    const auto inner = FitRing(input.Bits, candidate, 3);
    if (!inner)
        return std::nullopt;
    const auto map = MapFromRing(inner->Quad, 3, input.Scale);
    if (!map)
        return std::nullopt;
    const auto full = [&](const std::vector<POINT>& edge) {
        std::vector<POINT> out;
        out.reserve(edge.size());
        for (const POINT& p : edge)
            out.push_back(static_cast<double>(input.Scale) * p);
        return out;
    };
    std::vector<std::pair<double, std::vector<POINT>>> rings = {{3.5, full(inner->Edge)}};
    AZ_VIEW view{&input.Full, *map};
    RefitFromEdges(view.Map, rings);
    if (!SetLevels(view))
        return std::nullopt;
    const double shown = BullseyeShare(view);
    if (confirmed != nullptr)
        *confirmed = *confirmed || shown >= kBullseyeShown;
    // Even runs in a symbol's data or in text pass the run tests often; sampled through the
    // map, their rings read as drawn at chance level. Such a candidate is not worth the
    // mode ring's and the outer rings' work.
    if (shown < kBullseyeLikely)
        return std::nullopt;
    // Full-range symbols have a light ring 5 and a dark ring 6 (ISO/IEC 24778, 6.2); the
    // compact ring 5 holds the orientation marks.
    const bool fullLikely = RingShare(view, 5, 0) > 0.8 && RingShare(view, 6, 1) > 0.8;
    for (const bool compact : {!fullLikely, fullLikely}) {
        AZ_VIEW tried = view;
        double reach = 3.5;
        if (!compact) {
            // The inner edge of ring 6 is half as far out again: a better lever for the map.
            if (const auto outer = FitRing(input.Bits, candidate, 5)) {
                auto both = rings;
                both.emplace_back(5.5, full(outer->Edge));
                RefitFromEdges(tried.Map, both);
                reach = 5.5;
            }
        }
        std::vector<POINT> from, to;
        for (const POINT& p : {POINT{-reach, -reach}, POINT{reach, -reach}, POINT{reach, reach},
                               POINT{-reach, reach}}) {
            from.push_back(p);
            to.push_back(tried.Map.Map(p));
        }
        if (auto symbol = ReadThrough(tried, compact, from, to))
            return symbol;
    }
    return std::nullopt;
}

void FindAztec(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found) {
    // The most even rings first: a symbol read early covers the false candidates that its
    // own data layers show, and they are skipped.
    std::vector<AZ_CANDIDATE> candidates = FindBullseyes(input.Bits);
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const AZ_CANDIDATE& a, const AZ_CANDIDATE& b) { return a.Spread < b.Spread; });
    for (const AZ_CANDIDATE& candidate : candidates) {
        const POINT centre = static_cast<double>(input.Scale) * candidate.Centre;
        if (std::any_of(found.begin(), found.end(),
                        [&](const FOUND_SYMBOL& s) { return Covers(s, centre); }))
            continue;
        bool confirmed = false;
        auto symbol = ReadAztecAt(input, candidate, &confirmed);
        // Modules of a pixel or two: one pixel off lands the centre on the ring around it,
        // and the rays count the rings wrong; the neighbouring pixels are tried.
        for (int k = 0; !symbol && candidate.Module < 3 && k < 8; ++k) {
            static constexpr int kNext[8][2] = {{0, 1}, {0, -1}, {1, 0},  {-1, 0},
                                                {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            AZ_CANDIDATE moved = candidate;
            moved.Centre = moved.Centre + POINT{double(kNext[k][0]), double(kNext[k][1])};
            symbol = ReadAztecAt(input, moved, &confirmed);
        }
        if (input.Candidates != nullptr && (symbol || confirmed))
            ++*input.Candidates;
        if (symbol)
            found.push_back(std::move(*symbol));
        else if (input.Undecoded != nullptr)
            ++*input.Undecoded;
    }
}

} // namespace tessel
