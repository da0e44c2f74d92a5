// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "palette/palette.h"
#include "palette/palette_grid.h"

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
        // Distance and index in one key: the least key has the least distance and, among
        // equal distances, the lowest index.
        const uint32_t best =
            std::min(std::min(key(word & 0xFF, r, g, b), key((word >> 8) & 0xFF, r, g, b)),
                     key((word >> 16) & 0xFF, r, g, b));
        return static_cast<uint8_t>(best);
    }
    MatchMethod method() const { return method_; }
    const Palette& palette() const { return palette_; }

  private:
    uint32_t key(uint32_t entry, int r, int g, int b) const {
        const int dr = r - palette_[entry * 3];
        const int dg = g - palette_[entry * 3 + 1];
        const int db = b - palette_[entry * 3 + 2];
        return static_cast<uint32_t>(dr * dr + dg * dg + db * db) << 8 | entry;
    }
    uint8_t nearest_in_list(const uint8_t* list, int r, int g, int b) const;

    Palette palette_;
    MatchMethod method_;
    std::unique_ptr<PaletteGrid> grid_;  // the fast method's only
};

}  // namespace walsmith
