/*
 * Finds the palette entry with the smallest squared RGB distance by a plain scan over the whole
 * table.
 */
#include "palette/nearest_color.h"

#include <cstddef>

uint8_t nearest_palette_index(int r, int g, int b, const Palette& palette) {
    // Above 195075 (3 * 255 * 255), the greatest distance between 8-bit colours, so entry 0
    // replaces it.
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
