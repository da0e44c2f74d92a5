#pragma once

#include <cstdint>

#include "palette/palette.h"

// The definition: the entry at the smallest squared RGB distance, the lowest index
// winning ties. Every faster matcher must give exactly this.
uint8_t nearest_palette_index(int r, int g, int b, const Palette& palette);

// A matcher built once per palette and shared by every texture of a run.
class ColorMatcher {
  public:
    explicit ColorMatcher(const Palette& palette) : palette_(palette) {}
    uint8_t nearest(uint8_t r, uint8_t g, uint8_t b) const {
        return nearest_palette_index(r, g, b, palette_);
    }
    const Palette& palette() const { return palette_; }

  private:
    Palette palette_;
};
