// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/made_once.h"
#include "core/palette/palette.h"
#include "core/palette/palette_grid.h"

namespace walsmith {

// The definition: the entry at the smallest squared RGB distance, the lowest index
// winning ties. Every faster matcher must give exactly this.
uint8_t nearest_palette_index(int r, int g, int b, const Palette& palette);

// How a matcher finds the nearest entry: through its grid, or by the plain search of all
// 256 entries (kept for tests and benchmarks, which compare the two).
enum class MatchMethod { fast, reference };

#ifdef WALSMITH_REFERENCE_PATHS
inline constexpr MatchMethod kProductMatchMethod = MatchMethod::reference;
#else
inline constexpr MatchMethod kProductMatchMethod = MatchMethod::fast;
#endif

// A matcher built once per palette and shared by every texture of a run. Both methods give
// nearest_palette_index for every colour; the mip filter follows the matcher's method too.
class ColorMatcher {
  public:
    explicit ColorMatcher(const Palette& palette, MatchMethod method = kProductMatchMethod);
    ~ColorMatcher();

    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) const {
        if (method_ == MatchMethod::reference) {
            return nearest_palette_index(r, g, b, palette_);
        }
        grid_->make_all();
        return nearest_in_grid(r, g, b);
    }
    // Makes the fast method's grid, together with any other thread that asks at the same
    // time; a loop calls it once before it calls nearest_in_grid.
    void make_grid() const {
        if (grid_) {
            grid_->make_all();
        }
    }
    // The fast method's search alone, for loops that have checked the method and made the
    // grid once.
    uint8_t nearest_in_grid(uint8_t r, uint8_t g, uint8_t b) const {
        const uint32_t word = grid_->cell_word(r, g, b);
        if ((word & PaletteGrid::kListCell) != 0) {
            return nearest_in_list(grid_->list(r, word), r, g, b);
        }
        return nearest_of_three(word, r, g, b);
    }
    MatchMethod method() const { return method_; }
    const Palette& palette() const { return palette_; }
    // The fast method's grid, once make_grid has made it.
    const PaletteGrid& grid() const { return *grid_; }
    // The fast matcher of the entries below the cutout index, for the opaque pixels of a
    // texture in which 255 is a hole, made at the first call by the first thread that asks:
    // the palette with entry 255 a copy of entry 0, which a tie gives to entry 0, so 255 never
    // wins and no other winner changes.
    const ColorMatcher& below_cutout() const;

  private:
#ifdef __SSE2__
    // Distance and index in one key, for four entries at once: the least key has the least
    // distance and, among equal distances, the lowest index.
    static __m128i least_key(__m128i a, __m128i b) {
        // Keys stay below 2^31, so a signed comparison orders them.
        const __m128i greater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
    }
    // The keys of the entries in the four bytes of `entries` for the pixel, whose lanes are
    // (red, green, blue, 0) twice.
    __m128i keys_of_four(uint32_t entries, __m128i pixel) const {
        const __m128i first = _mm_set_epi64x(static_cast<int64_t>(lanes_[(entries >> 8) & 0xFF]),
                                             static_cast<int64_t>(lanes_[entries & 0xFF]));
        const __m128i second = _mm_set_epi64x(static_cast<int64_t>(lanes_[entries >> 24]),
                                              static_cast<int64_t>(lanes_[(entries >> 16) & 0xFF]));
        const __m128i d01 = _mm_sub_epi16(first, pixel);
        const __m128i d23 = _mm_sub_epi16(second, pixel);
        // Per entry: red^2 + green^2 in one 32-bit lane, blue^2 in the next.
        const __m128 s01 = _mm_castsi128_ps(_mm_madd_epi16(d01, d01));
        const __m128 s23 = _mm_castsi128_ps(_mm_madd_epi16(d23, d23));
        const __m128i distances =
            _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(s01, s23, _MM_SHUFFLE(2, 0, 2, 0))),
                          _mm_castps_si128(_mm_shuffle_ps(s01, s23, _MM_SHUFFLE(3, 1, 3, 1))));
        const __m128i zero = _mm_setzero_si128();
        const __m128i indices = _mm_unpacklo_epi16(
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(entries)), zero), zero);
        return _mm_or_si128(_mm_slli_epi32(distances, 8), indices);
    }
    static uint8_t least_of(__m128i keys) {
        keys = least_key(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(1, 0, 3, 2)));
        keys = least_key(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint8_t>(_mm_cvtsi128_si32(keys));
    }
    static __m128i pixel_lanes(int r, int g, int b) {
        return _mm_set_epi16(0, static_cast<int16_t>(b), static_cast<int16_t>(g),
                             static_cast<int16_t>(r), 0, static_cast<int16_t>(b),
                             static_cast<int16_t>(g), static_cast<int16_t>(r));
    }
    uint8_t nearest_of_three(uint32_t word, int r, int g, int b) const {
        // The fourth byte repeats the third.
        return least_of(keys_of_four(word | (word & 0xFF0000) << 8, pixel_lanes(r, g, b)));
    }
#else
    uint8_t nearest_of_three(uint32_t word, int r, int g, int b) const {
        const uint32_t best =
            std::min(std::min(key(word & 0xFF, r, g, b), key((word >> 8) & 0xFF, r, g, b)),
                     key((word >> 16) & 0xFF, r, g, b));
        return static_cast<uint8_t>(best);
    }
#endif
    // Distance and index in one key: the least key has the least distance and, among equal
    // distances, the lowest index.
    uint32_t key(uint32_t entry, int r, int g, int b) const {
        const int dr = r - palette_[entry * 3];
        const int dg = g - palette_[entry * 3 + 1];
        const int db = b - palette_[entry * 3 + 2];
        return static_cast<uint32_t>(dr * dr + dg * dg + db * db) << 8 | entry;
    }
    uint8_t nearest_in_list(const uint8_t* list, int r, int g, int b) const;

    Palette palette_;
#ifdef __SSE2__
    // Each entry as four 16-bit lanes: red, green, blue, 0.
    std::array<uint64_t, kPaletteEntries> lanes_{};
#endif
    MatchMethod method_;
    std::unique_ptr<PaletteGrid> grid_;  // the fast method's only
    mutable MadeOnce<std::unique_ptr<const ColorMatcher>> below_cutout_;
};

}  // namespace walsmith
