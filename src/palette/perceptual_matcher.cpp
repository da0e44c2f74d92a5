// SPDX-License-Identifier: GPL-2.0-or-later
#include "palette/perceptual_matcher.h"

#include "palette/ciede2000.h"

namespace walsmith {

namespace {

// The least difference over `entries` (in index order), the first of equals winning.
template <typename EntryPoint>
uint8_t least_difference(const LabPoint& colour, std::span<const uint8_t> entries, EntryRange range,
                         EntryPoint&& point_of) {
    double best = 1e300;
    uint8_t winner = 0;
    for (const uint8_t entry : entries) {
        if (range == EntryRange::below_cutout && entry == kCutoutIndex) {
            continue;
        }
        const double difference = ciede2000_squared(colour, point_of(entry));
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
    return least_difference(lab_point(lab_from_srgb(r, g, b)), all, range, [&](uint8_t entry) {
        const size_t at = size_t{entry} * 3;
        return lab_point(lab_from_srgb(palette[at], palette[at + 1], palette[at + 2]));
    });
}

uint8_t PerceptualMatcher::nearest(uint8_t r, uint8_t g, uint8_t b, EntryRange range) const {
    const std::span<const CellCandidate> cell = grid_.cell(r, g, b);
    // A cell of one entry holds the winner of either range: no colour difference to measure.
    if (cell.size() == 1) {
        return cell[0].entry;
    }
    const auto& entries = grid_.entries();
    const LabPoint colour = lab_point(lab_from_srgb(r, g, b));
    // Every candidate's lower bound first; the difference itself is measured for the most
    // promising one, then only for those whose bound it does not beat.
    std::array<double, kPaletteEntries> bounds;
    size_t first = cell.size();
    double least = 1e300;
    for (size_t i = 0; i < cell.size(); ++i) {
        const CellCandidate& candidate = cell[i];
        if (range == EntryRange::below_cutout && candidate.entry == kCutoutIndex) {
            bounds[i] = 1e300;
            continue;
        }
        const LabColour& lab = entries[candidate.entry].lab;
        const double dl = lab.l - colour.lab.l;
        const double da = lab.a - colour.lab.a;
        const double db = lab.b - colour.lab.b;
        bounds[i] = candidate.weights[0] * dl * dl +
                    candidate.weights[1] * (candidate.weights[2] * da * da + db * db);
        if (bounds[i] < least) {
            least = bounds[i];
            first = i;
        }
    }
    uint8_t winner = cell[first].entry;
    double best = ciede2000_squared(colour, entries[winner]);
    for (size_t i = 0; i < cell.size(); ++i) {
        const uint8_t entry = cell[i].entry;
        // Equal differences go to the lower index.
        if (i == first || bounds[i] > best || (bounds[i] == best && entry > winner)) {
            continue;
        }
        const double difference = ciede2000_squared(colour, entries[entry]);
        if (difference < best || (difference == best && entry < winner)) {
            best = difference;
            winner = entry;
        }
    }
    return winner;
}

}  // namespace walsmith
