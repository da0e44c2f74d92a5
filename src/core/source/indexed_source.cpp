// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/indexed_source.h"

#include <algorithm>

#include "common/byte_buffer.h"

namespace walsmith {

// Turns an indexed source into pixels, and later puts its own indices back where the game's
// palette agrees with it. Painting needs the source alone; kept_indices compares colours with the
// palette, and keep_indices overwrites level 0 from that result, so level 0 must be filled first.
// KeptIndices only views the source's indices, so whatever they view must outlive it.
bool paint_indexed_pixels(const SourceIndices& source, std::vector<uint8_t>& pixels) {
    // Each index's pixel once, then a copy per pixel.
    std::array<std::array<uint8_t, 4>, 256> painted{};
    for (size_t index = 0; index < painted.size(); ++index) {
        if (source.defined[index]) {
            const uint8_t* rgb = &source.colours[index * 3];
            painted[index] = {rgb[2], rgb[1], rgb[0], source.alphas[index]};
        } else {
            painted[index] = {0, 0, 0, 255};
        }
    }
    // After the loop, which would overwrite it; the colour stays and only the alpha changes.
    painted[kCutoutIndex][3] = 0;
    if (!try_resize(pixels, uint64_t{source.indices.size()} * 4)) {
        return false;
    }
    uint8_t* to = pixels.data();
    for (const uint8_t index : source.indices) {
        std::copy_n(painted[index].data(), 4, to);
        to += 4;
    }
    return true;
}

KeptIndices kept_indices(const SourceIndices& source, const Palette& palette, PixelRule rule) {
    KeptIndices kept;
    kept.indices = source.indices;
    if (rule == PixelRule::mask) {
        return kept;
    }
    for (size_t index = 0; index < kept.keeps.size(); ++index) {
        // `defined` is needed because an undefined index still holds colour 0, 0, 0 and would
        // match a black palette entry.
        kept.keeps[index] = source.defined[index] &&
                            std::equal(&source.colours[index * 3], &source.colours[index * 3 + 3],
                                       &palette[index * 3]);
    }
    if (rule == PixelRule::cutout) {
        kept.keeps[kCutoutIndex] = false;
    }
    return kept;
}

void keep_indices(std::span<uint8_t> level0, std::span<const uint8_t> pixels, unsigned pixel_size,
                  PixelRule rule, int alpha_threshold, const KeptIndices& kept) {
    if (std::none_of(kept.keeps.begin(), kept.keeps.end(), [](bool keeps) { return keeps; })) {
        return;
    }
    for (size_t i = 0; i < level0.size(); ++i) {
        // The alpha byte is at offset 3, so rules other than colour need four-byte pixels here.
        const bool clear =
            rule != PixelRule::colour && pixels[i * pixel_size + 3] < alpha_threshold;
        if (!clear && keeps_index(kept, i)) {
            level0[i] = kept.indices[i];
        }
    }
}

}  // namespace walsmith
