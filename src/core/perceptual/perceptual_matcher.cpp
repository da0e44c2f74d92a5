// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/perceptual_matcher.h"

#include <algorithm>
#include <cmath>

#include "core/perceptual/ciede2000.h"

namespace walsmith {

namespace {

// The least difference over `entries` (in index order), the first of equals winning.
template <typename EntryPoint>
uint8_t least_difference(const LabPoint& colour, std::span<const uint8_t> entries, EntryRange range,
                         EntryPoint&& point_of) {
    // Larger than a real squared difference, so the first entry not skipped always replaces it.
    // Index 0 comes back only when it wins or when no entry was left to measure.
    double best = 1e300;
    uint8_t winner = 0;
    for (const uint8_t entry : entries) {
        if (range == EntryRange::below_cutout && entry == kCutoutIndex) {
            continue;
        }
        const double difference = ciede2000_squared(colour, point_of(entry));
        // Strictly less, so with entries in index order the lowest index keeps a tie: 4.0 at
        // entries 3 and 9 gives 3.
        if (difference < best) {
            best = difference;
            winner = entry;
        }
    }
    return winner;
}

}  // namespace

uint8_t nearest_perceptual_index(uint8_t r, uint8_t g, uint8_t b, const Palette& palette,
                                 EntryRange range) {
    std::array<uint8_t, kPaletteEntries> all;
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        all[static_cast<size_t>(entry)] = static_cast<uint8_t>(entry);
    }
    // Palette colours are converted to L*a*b* again on each call, where the matcher reads them
    // from its grid.
    return least_difference(lab_point(lab_from_srgb(r, g, b)), all, range, [&](uint8_t entry) {
        const size_t at = size_t{entry} * 3;
        return lab_point(lab_from_srgb(palette[at], palette[at + 1], palette[at + 2]));
    });
}

uint8_t PerceptualMatcher::nearest(uint8_t r, uint8_t g, uint8_t b, EntryRange range) const {
    const FinestCell& cell = grid_.cell(r, g, b);
    const std::vector<CellCandidate>& candidates = cell.candidates;
    // A cell of one entry holds the winner of either range: no colour difference to measure.
    if (candidates.size() == 1) {
        return candidates[0].entry;
    }
    // The ranges keep separate winners because the cutout entry may win in one and is barred from
    // the other. The table exists only for cells of several candidates, so this must stay below
    // the single-candidate return.
    CellWinners& found = (*cell.found)[range == EntryRange::all ? 0 : 1];
    const size_t slot = CellWinners::slot(r, g, b);
    uint8_t known = 0;
    if (found.find(slot, known)) {
        return known;
    }
    // Two threads may both miss and search the same colour; they reach the same winner, so storing
    // it twice changes nothing.
    const uint8_t winner = search(cell, r, g, b, range);
    found.keep(slot, winner);
    return winner;
}

uint8_t PerceptualMatcher::search(const FinestCell& cell, uint8_t r, uint8_t g, uint8_t b,
                                  EntryRange range) const {
    const std::vector<CellCandidate>& candidates = cell.candidates;
    const auto& entries = grid_.entries();
    const LabPoint colour = lab_point(lab_from_srgb(r, g, b));
    // The colour's chroma C' under the cell's least and greatest stretch.
    const double a2 = colour.lab.a * colour.lab.a;
    const double b2 = colour.lab.b * colour.lab.b;
    // The cell's stretch is s itself, hence squared here, while a candidate's stretch is already
    // s^2.
    const double c_low = std::sqrt(double{cell.stretch[0]} * cell.stretch[0] * a2 + b2);
    const double c_high = std::sqrt(double{cell.stretch[1]} * cell.stretch[1] * a2 + b2);
    // Every candidate's bounds (see CellCandidate). A candidate whose greatest difference is
    // below every other's least wins unmeasured; otherwise differences are measured, the
    // most promising candidate's first, then those whose least it does not beat.
    std::array<double, kPaletteEntries> lows;
    size_t surest = candidates.size();
    double surest_high = 1e300;
    size_t likeliest = candidates.size();
    double likeliest_low = 1e300;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const CellCandidate& c = candidates[i];
        if (range == EntryRange::below_cutout && c.entry == kCutoutIndex) {
            // A barred entry gets a huge least difference, so both later loops pass over it
            // without testing the range again.
            lows[i] = 1e300;
            continue;
        }
        const LabColour& lab = entries[c.entry].lab;
        const double dl = lab.l - colour.lab.l;
        const double da = lab.a - colour.lab.a;
        const double db = lab.b - colour.lab.b;
        const double dl2 = dl * dl;
        const double da2 = da * da;
        const double db2 = db * db;
        const double d_low = c.stretch[0] * da2 + db2;
        const double d_high = c.stretch[1] * da2 + db2;
        // The gap between two chroma intervals, 0 where they overlap. With the entry in [10, 12]
        // and the colour in [15, 16], the least is 15 - 12 = 3 and the greatest 16 - 10 = 6.
        const double dc_low = std::max({0.0, c.own_chroma[0] - c_high, c_low - c.own_chroma[1]});
        const double dc_high = std::max(c.own_chroma[1] - c_low, c_high - c.own_chroma[0]);
        // Chroma weighs no more than hue, so the low bound gives chroma the largest share and the
        // high bound the smallest. The cap keeps the hue share from going negative: dc_high 6 with
        // d_low 25 gives m = 25 and hue 0.
        const double m = std::min(dc_high * dc_high, d_low);
        const double n = std::min(dc_low * dc_low, d_high);
        lows[i] = c.lightness[0] * dl2 + c.turn[0] * (m * c.chroma[0] + (d_low - m) * c.hue[0]);
        const double high =
            c.lightness[1] * dl2 + c.turn[1] * (n * c.chroma[1] + (d_high - n) * c.hue[1]);
        if (high < surest_high) {
            surest_high = high;
            surest = i;
        }
        if (lows[i] < likeliest_low) {
            likeliest_low = lows[i];
            likeliest = i;
        }
    }
    // A least difference equal to surest_high could still be a tie, which the index must settle,
    // so only a strictly greater one counts as certain.
    bool certain = true;
    for (size_t i = 0; i < candidates.size() && certain; ++i) {
        certain = i == surest || lows[i] > surest_high;
    }
    if (certain) {
        return candidates[surest].entry;
    }
    // Starting with the lowest bound tends to make best small at once, so more candidates are
    // skipped unmeasured.
    uint8_t winner = candidates[likeliest].entry;
    double best = ciede2000_squared(colour, entries[winner]);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const uint8_t entry = candidates[i].entry;
        // Equal differences go to the lower index.
        if (i == likeliest || lows[i] > best || (lows[i] == best && entry > winner)) {
            continue;
        }
        const double difference = ciede2000_squared(colour, entries[entry]);
        // The starting candidate may have a higher index than those visited after it, so ties
        // compare indexes explicitly: at equal differences entry 5 replaces winner 7.
        if (difference < best || (difference == best && entry < winner)) {
            best = difference;
            winner = entry;
        }
    }
    return winner;
}

}  // namespace walsmith
