// SPDX-License-Identifier: GPL-2.0-or-later
// The preview's colour figures of one texture: picture_difference of level 0 in the palette's
// colours against its source.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_images.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/picture_difference.h"

using namespace walsmith;

namespace {

// Times picture_difference over two generated 512 x 512 textures. Each benchmark builds its
// pictures once, through figure_pictures, and hands them to the shared loop in figures, so
// matching colours to the palette stays out of the measured time. All three buffers cover the same
// pixels in the same order.
struct FigurePictures {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> source;  // RGB
    std::vector<uint8_t> result;  // the nearest palette colours
    std::vector<uint8_t> compared;
};

FigurePictures figure_pictures(const BenchImage& image) {
    const ColorMatcher matcher(builtin_q2_palette, MatchMethod::fast);
    FigurePictures p{image.width, image.height, {}, {}, {}};
    const size_t pixels = size_t{image.width} * image.height;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* bgr = &image.pixels[i * image.pixel_size];
        const uint8_t rgb[3] = {bgr[2], bgr[1], bgr[0]};
        p.source.insert(p.source.end(), rgb, rgb + 3);
        const uint8_t entry = matcher.nearest(rgb[0], rgb[1], rgb[2]);
        // An entry's colour starts at three times its index: entry 255 takes bytes 765 to 767.
        p.result.insert(p.result.end(), &builtin_q2_palette[entry * 3u],
                        &builtin_q2_palette[entry * 3u] + 3);
    }
    p.compared.assign(pixels, 1);
    return p;
}

void figures(benchmark::State& state, const FigurePictures& p) {
    for (auto _ : state) {
        const PictureDifference d =
            picture_difference(p.source, p.result, p.compared, p.width, p.height);
        benchmark::DoNotOptimize(d);
    }
    // Items are pixels, so the reported rate is pixels per second: 512 x 512 gives 262,144 an
    // iteration.
    state.SetItemsProcessed(state.iterations() * int64_t{p.width} * p.height);
}

void BM_FiguresTypical(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; only the first call builds the pictures.
    static const FigurePictures p = figure_pictures(typical_texture(512, 512, 1, false));
    figures(state, p);
}

void BM_FiguresPhotographic(benchmark::State& state) {
    static const FigurePictures p = figure_pictures(photographic_texture(512, 512, 1, false));
    figures(state, p);
}

}  // namespace

BENCHMARK(BM_FiguresTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiguresPhotographic)->Unit(benchmark::kMillisecond);
