// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/palette/nearest_color.h"
#include "core/palette/palette_grid.h"

namespace walsmith {

// The RGB rule's nearest entry through the matcher's grid with no branch on the colour: each
// cell's entries (up to eight) lie in one cache line, and all eight are measured at once.
// Error diffusion needs this: there each match waits on the one before, and its colours are
// so varied that a cache of matches misses about every third time, a mispredicted branch and
// a search of a list each. A cell of more than eight entries (a few in a palette, if any) is
// searched through the grid.
class CellSearch {
  public:
    // `matcher` is of the fast method and outlives the search.
    explicit CellSearch(const ColorMatcher& matcher);

    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) const {
#ifdef __SSE2__
        const Cell& cell = cells_[cell_of(r, g, b)];
        if (cell.is_long()) [[unlikely]] {
            return matcher_.nearest_in_grid(r, g, b);
        }
        const __m128i pixel_red_green =
            _mm_set1_epi32(static_cast<int>(uint32_t{g} << 20 | uint32_t{r} << 4));
        const __m128i pixel_blue = _mm_set1_epi32(static_cast<int>(uint32_t{b} << 4));
        __m128 least = _mm_min_ps(keys(cell.low, pixel_red_green, pixel_blue),
                                  keys(cell.high, pixel_red_green, pixel_blue));
        least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
        least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint8_t>(_mm_cvtsi128_si32(_mm_castps_si128(least)));
#else
        return matcher_.nearest_in_grid(r, g, b);
#endif
    }

  private:
#ifdef __SSE2__
    // Four entries, as 16-bit lanes: per entry 16 times its red and green, then 16 times its
    // blue and its index.
    struct Four {
        __m128i red_green;
        __m128i blue_index;
    };
    // Eight entries in one cache line: a cell's, its last entry repeated to fill eight,
    // which changes no winner. A cell of more entries has a red lane of -1.
    struct alignas(64) Cell {
        Four low;
        Four high;
        bool is_long() const {
            int16_t red = 0;
            std::memcpy(&red, &low.red_green, sizeof red);
            return red < 0;
        }
    };

    // Per entry 256 times its squared distance from the pixel (its channels times 16 in the
    // lanes of the entries) plus its index, plus 2^23: the least key is the nearest entry,
    // the lowest index among equals. Keys from 2^23 up to below 2^27 are the bits of
    // positive normal floats, which order as the integers do, so one instruction finds the
    // lesser of two (SSE2 has no 32-bit integer minimum), exactly, whatever the rounding or
    // denormal modes.
    static __m128 keys(const Four& entries, __m128i pixel_red_green, __m128i pixel_blue) {
        const __m128i red_green = _mm_sub_epi16(entries.red_green, pixel_red_green);
        const __m128i blue_index = _mm_sub_epi16(entries.blue_index, pixel_blue);
        const __m128i blue = _mm_and_si128(blue_index, _mm_set1_epi32(0xFFFF));
        const __m128i index =
            _mm_add_epi32(_mm_srli_epi32(entries.blue_index, 16), _mm_set1_epi32(1 << 23));
        return _mm_castsi128_ps(_mm_add_epi32(
            _mm_add_epi32(_mm_madd_epi16(red_green, red_green), _mm_madd_epi16(blue, blue)),
            index));
    }
#endif
    static size_t cell_of(uint8_t r, uint8_t g, uint8_t b) {
        constexpr int kShift = PaletteGrid::kCellShift;
        return (size_t{r} >> kShift) * PaletteGrid::kCellsPerSide * PaletteGrid::kCellsPerSide +
               (size_t{g} >> kShift) * PaletteGrid::kCellsPerSide + (size_t{b} >> kShift);
    }

    const ColorMatcher& matcher_;
#ifdef __SSE2__
    std::vector<Cell> cells_;
#endif
};

}  // namespace walsmith
