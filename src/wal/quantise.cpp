// SPDX-License-Identifier: GPL-2.0-or-later
#include "wal/quantise.h"

#include <optional>

#include "palette/match_cache.h"

namespace walsmith {

namespace {

// `nearest(px)` matches one opaque pixel.
template <typename Nearest>
std::vector<uint8_t> quantise_with(std::span<const uint8_t> pixels, unsigned pixel_size,
                                   PixelRule rule, int alpha_threshold, Nearest&& nearest) {
    // Integer division drops a trailing partial pixel; `pixel_size` must not be zero.
    const size_t count = pixels.size() / pixel_size;
    std::vector<uint8_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = &pixels[i * pixel_size];
        // The rule is tested first, so three-byte pixels under the colour rule never have px[3]
        // read. The comparison is strict: at threshold 128, alpha 127 is clear and 128 is opaque.
        const bool clear = rule != PixelRule::colour && px[3] < alpha_threshold;
        if (clear) {
            indices[i] = kCutoutIndex;
        } else if (rule == PixelRule::mask) {
            // Opaque mask pixels all share index 0, with no colour match.
            indices[i] = 0;
        } else {
            indices[i] = nearest(px);
        }
    }
    return indices;
}

}  // namespace

std::vector<uint8_t> quantise_pixels(std::span<const uint8_t> pixels, unsigned pixel_size,
                                     PixelRule rule, int alpha_threshold,
                                     const ColorMatcher& matcher, MatchCache* matches) {
    // The reference method searches the palette for each opaque pixel and leaves `matches` unused.
    if (matcher.method() == MatchMethod::reference) {
        const Palette& palette = matcher.palette();
        return quantise_with(pixels, pixel_size, rule, alpha_threshold, [&](const uint8_t* px) {
            return nearest_palette_index(px[2], px[1], px[0], palette);
        });
    }
    // Stays empty when the caller lends a cache; otherwise it holds one sized by the pixel count,
    // declared here so that it outlives the loop using it.
    std::optional<MatchCache> own;
    MatchCache& cache =
        matches != nullptr ? *matches : own.emplace(matcher, pixels.size() / pixel_size);
    return quantise_with(pixels, pixel_size, rule, alpha_threshold,
                         [&](const uint8_t* px) { return cache.nearest(px[2], px[1], px[0]); });
}

}  // namespace walsmith
