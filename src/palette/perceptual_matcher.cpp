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
    const std::span<const uint8_t> cell = grid_.cell(r, g, b);
    // A cell of one entry holds the winner of either range: no colour difference to measure.
    if (cell.size() == 1) {
        return cell[0];
    }
    const auto& entries = grid_.entries();
    return least_difference(lab_point(lab_from_srgb(r, g, b)), cell, range,
                            [&](uint8_t entry) -> const LabPoint& { return entries[entry]; });
}

}  // namespace walsmith
