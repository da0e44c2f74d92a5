// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/palette/palette.h"
#include "core/source/alpha_rule.h"

namespace walsmith {

// An indexed source read with -indexed (an 8-bit colour-mapped TGA, a palette PNG): painted
// in a palette, often the game's own, whose indices the WAL keeps where they mean the same
// colour there.

// Each pixel's index, in the order of the picture's pixels, and the colour and alpha each
// index stands for in the source's own palette.
struct SourceIndices {
    std::span<const uint8_t> indices;
    std::vector<uint8_t> owned;              // what `indices` views, when not the caller's
    std::array<uint8_t, 256 * 3> colours{};  // red, green, blue of each index
    std::array<uint8_t, 256> alphas{};       // 255 where the source gives no alpha
    std::array<bool, 256> defined{};         // the source's palette has the index

    SourceIndices() = default;
    SourceIndices(SourceIndices&&) = default;
    SourceIndices& operator=(SourceIndices&&) = default;
    // `indices` may view `owned`, which a copy's would still view.
    SourceIndices(const SourceIndices&) = delete;
    SourceIndices& operator=(const SourceIndices&) = delete;
};

// The picture's pixels, blue, green, red and alpha in the indices' order: each index's colour
// and alpha (opaque black for an index the palette lacks), except that index 255 is
// transparent (alpha 0) whatever the source gives it, as it is in the game. False when the
// memory cannot be had.
bool paint_indexed_pixels(const SourceIndices& source, std::vector<uint8_t>& pixels);

// The indices that keep themselves under `rule`: each whose colour the game's `palette` has
// at the same index. The mask rule keeps none (every opaque pixel is 0), and where 255 is a
// hole (cutout rule) an opaque pixel never keeps 255.
struct KeptIndices {
    std::span<const uint8_t> indices;
    std::array<bool, 256> keeps{};
};
KeptIndices kept_indices(const SourceIndices& source, const Palette& palette, PixelRule rule);

// Gives each pixel of a kept index its own index back in `level0`, except the pixels the
// rule makes transparent (alpha below `alpha_threshold`); `pixels` as quantise_pixels takes
// them.
void keep_indices(std::span<uint8_t> level0, std::span<const uint8_t> pixels, unsigned pixel_size,
                  PixelRule rule, int alpha_threshold, const KeptIndices& kept);

// Whether pixel `i` keeps its index (and is not transparent: the caller has decided those).
inline bool keeps_index(const KeptIndices& kept, size_t i) {
    return kept.keeps[kept.indices[i]];
}

}  // namespace walsmith
