// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/quantise.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/byte_buffer.h"
#include "common/byte_order.h"
#include "core/palette/match_cache.h"

namespace walsmith {

namespace {

// `nearest(px)` matches one opaque pixel.
template <typename Nearest>
std::vector<uint8_t> quantise_with(std::span<const uint8_t> pixels, unsigned pixel_size,
                                   PixelRule rule, int alpha_threshold, Nearest&& nearest) {
    const size_t count = pixels.size() / pixel_size;
    std::vector<uint8_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = &pixels[i * pixel_size];
        const bool clear = rule != PixelRule::colour && px[3] < alpha_threshold;
        if (clear) {
            indices[i] = kCutoutIndex;
        } else if (rule == PixelRule::mask) {
            indices[i] = 0;
        } else {
            indices[i] = nearest(px);
        }
    }
    return indices;
}

// The fast method, a batch of pixels at a time: each is first looked up in the cache with no
// branch on the outcome, so that the lookups overlap; the few that missed are matched after,
// in order. (A colour that misses twice in one batch is matched twice, to the same index.)
// A pixel's blue, green and red bytes, read as a little-endian word, are the colour as the
// cache takes it; the last pixel of a 24-bit image is matched alone, since a word read there
// would reach past the end.
template <unsigned kPixelSize, bool kCutout, typename Cache>
void quantise_fast(std::span<const uint8_t> pixels, int alpha_threshold, Cache& cache,
                   std::span<uint8_t> indices) {
    const auto colour_at = [](const uint8_t* px) {
        return load_le32(std::span<const uint8_t>(px, 4), 0) & 0xFFFFFF;
    };
    const size_t by_word = kPixelSize == 4 || indices.empty() ? indices.size() : indices.size() - 1;
    constexpr size_t kBatch = 256;
    std::array<uint16_t, kBatch> missed;
    for (size_t start = 0; start < by_word; start += kBatch) {
        const size_t size = std::min(kBatch, by_word - start);
        const uint8_t* batch = pixels.data() + start * kPixelSize;
        uint8_t* out = indices.data() + start;
        size_t misses = 0;
        for (size_t i = 0; i < size; ++i) {
            const uint8_t* px = batch + i * kPixelSize;
            const uint32_t found = cache.look_up(colour_at(px));
            const bool clear = kCutout && px[3] < alpha_threshold;
            out[i] = clear ? kCutoutIndex : static_cast<uint8_t>(found);
            missed[misses] = static_cast<uint16_t>(i);
            misses += (found & Cache::kMissed) != 0 && !clear ? 1 : 0;
        }
        for (size_t m = 0; m < misses; ++m) {
            out[missed[m]] = cache.match(colour_at(batch + size_t{missed[m]} * kPixelSize));
        }
    }
    if (by_word < indices.size()) {
        const uint8_t* px = pixels.data() + by_word * kPixelSize;
        indices[by_word] = cache.nearest(px[2], px[1], px[0]);
    }
}

// Every pixel of the colour and cutout rules through `cache`, in batches.
template <typename Cache>
std::vector<uint8_t> quantise_batched(std::span<const uint8_t> pixels, unsigned pixel_size,
                                      PixelRule rule, int alpha_threshold, Cache& cache) {
    std::vector<uint8_t> indices(pixels.size() / pixel_size);
    // A 24-bit image has no alpha: every pixel is matched.
    if (pixel_size == 3) {
        quantise_fast<3, false>(pixels, alpha_threshold, cache, indices);
    } else if (rule == PixelRule::colour) {
        quantise_fast<4, false>(pixels, alpha_threshold, cache, indices);
    } else {
        quantise_fast<4, true>(pixels, alpha_threshold, cache, indices);
    }
    return indices;
}

std::vector<uint8_t> mask_indices(std::span<const uint8_t> pixels, unsigned pixel_size,
                                  int alpha_threshold) {
    return quantise_with(pixels, pixel_size, PixelRule::mask, alpha_threshold,
                         [](const uint8_t*) -> uint8_t { return 0; });
}

}  // namespace

std::vector<uint8_t> quantise_pixels(std::span<const uint8_t> pixels, unsigned pixel_size,
                                     PixelRule rule, int alpha_threshold, PerceptualCache& cache) {
    if (rule == PixelRule::mask) {
        return mask_indices(pixels, pixel_size, alpha_threshold);
    }
    return quantise_batched(pixels, pixel_size, rule, alpha_threshold, cache);
}

std::vector<uint8_t> quantise_pixels(std::span<const uint8_t> pixels, unsigned pixel_size,
                                     PixelRule rule, int alpha_threshold,
                                     const ColorMatcher& matcher, MatchCache* matches) {
    if (matcher.method() == MatchMethod::reference) {
        const Palette& palette = matcher.palette();
        return quantise_with(pixels, pixel_size, rule, alpha_threshold, [&](const uint8_t* px) {
            return nearest_palette_index(px[2], px[1], px[0], palette);
        });
    }
    if (rule == PixelRule::mask) {
        return mask_indices(pixels, pixel_size, alpha_threshold);
    }
    std::optional<MatchCache> own;
    MatchCache& cache =
        matches != nullptr ? *matches : own.emplace(matcher, pixels.size() / pixel_size);
    return quantise_batched(pixels, pixel_size, rule, alpha_threshold, cache);
}

std::vector<uint8_t> level0_holes(std::span<const uint8_t> pixels, unsigned pixel_size,
                                  PixelRule rule, int alpha_threshold,
                                  std::span<const uint8_t> level0) {
    std::vector<uint8_t> holes;
    if (rule != PixelRule::cutout || pixel_size != 4) {
        return holes;
    }
    const size_t count = level0.size();
    bool opaque255 = false;
    for (size_t i = 0; i < count && !opaque255; ++i) {
        opaque255 = level0[i] == kCutoutIndex && pixels[i * 4 + 3] >= alpha_threshold;
    }
    if (!opaque255 || !try_resize(holes, count)) {
        return holes;
    }
    for (size_t i = 0; i < count; ++i) {
        holes[i] = pixels[i * 4 + 3] < alpha_threshold ? 1 : 0;
    }
    return holes;
}

}  // namespace walsmith
