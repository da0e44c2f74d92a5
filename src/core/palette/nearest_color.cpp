// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/palette/nearest_color.h"

#include <algorithm>
#include <cstddef>
#include <cstring>


namespace walsmith {

uint8_t nearest_palette_index(int r, int g, int b, const Palette& palette) {
    // For channels of 0 to 255 the largest distance is 3 * 255 * 255 = 195075, so entry 0 always
    // replaces this start value.
    int best_distance = 999999;
    int best = 0;
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        const int dr = r - palette[static_cast<size_t>(entry) * 3];
        const int dg = g - palette[static_cast<size_t>(entry) * 3 + 1];
        const int db = b - palette[static_cast<size_t>(entry) * 3 + 2];
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly smaller only: an equal distance later on keeps the lower index.
        if (distance < best_distance) {
            best_distance = distance;
            best = entry;
        }
    }
    return static_cast<uint8_t>(best);
}

ColorMatcher::ColorMatcher(const Palette& palette, MatchMethod method)
    : palette_(palette), method_(method) {
#ifdef __SSE2__
    // Red lies in the lowest lane, as in pixel_lanes: an entry (1, 2, 3) becomes
    // 0x0000000300020001.
    for (size_t entry = 0; entry < lanes_.size(); ++entry) {
        lanes_[entry] = uint64_t{palette_[entry * 3]} | uint64_t{palette_[entry * 3 + 1]} << 16 |
                        uint64_t{palette_[entry * 3 + 2]} << 32;
    }
#endif
    // With the reference method grid_ stays null; make_grid checks for that, nearest_in_grid does
    // not.
    if (method_ == MatchMethod::fast) {
        grid_ = std::make_unique<PaletteGrid>(palette_);
    }
}

ColorMatcher::~ColorMatcher() = default;

const ColorMatcher& ColorMatcher::below_cutout() const {
    return *below_cutout_.get([&] {
        Palette below = palette_;
        std::copy(below.begin(), below.begin() + 3, below.begin() + kCutoutIndex * 3);
        auto matcher = std::make_unique<const ColorMatcher>(below, method_);
        // Made before the matcher is shared, so callers may go straight to nearest_in_grid.
        matcher->make_grid();
        return matcher;
    });
}

uint8_t ColorMatcher::nearest_in_list(const uint8_t* list, int r, int g, int b) const {
    // The first byte holds the size less one, so that 256 entries still fit in it.
    const size_t count = size_t{list[0]} + 1;
#ifdef __SSE2__
    const __m128i pixel = pixel_lanes(r, g, b);
    __m128i best = _mm_set1_epi32(0x7FFFFFFF);
    // make_slab pads lists to a multiple of four, so the last read stays inside: 5 entries take 8
    // bytes, read at 1 and 5.
    for (size_t i = 1; i <= count; i += 4) {
        uint32_t four = 0;
        std::memcpy(&four, list + i, sizeof four);
        best = least_key(best, keys_of_four(four, pixel));
    }
    return least_of(best);
#else
    uint32_t best = 0xFFFFFFFFu;
    for (size_t i = 1; i <= count; ++i) {
        best = std::min(best, key(list[i], r, g, b));
    }
    // The low 8 bits of the least key are its entry's index.
    return static_cast<uint8_t>(best);
#endif
}

}  // namespace walsmith
