// SPDX-License-Identifier: GPL-2.0-or-later
// Matching colours to the Quake II palette: the grid matcher against the full search.
#include <benchmark/benchmark.h>

#include "bench_images.h"
#include "core/mips/mip_chain.h"
#include "core/palette/nearest_color.h"
#include "core/quantise/quantise.h"

using namespace walsmith;

namespace {

// Times colour matching at three levels: single lookups of a million random colours, quantising a
// whole picture, and building its mip chain, each with the reference search and the fast matcher.
// The inputs are function-level statics, made on first use and shared, so both methods work on
// identical data. A last benchmark times the making of the matcher itself.
const std::vector<uint32_t>& million_colours() {
    static const std::vector<uint32_t> colours = random_distinct_colours(1000000, 1);
    return colours;
}

const BenchImage& typical_1024() {
    static const BenchImage image = typical_texture(1024, 1024, 1, false);
    return image;
}

void BM_MatchRandom_Reference(benchmark::State& state) {
    for (auto _ : state) {
        unsigned total = 0;
        for (const uint32_t c : million_colours()) {
            // Colours are 0xRRGGBB with a zero top byte, so red needs no mask. Summing the indices
            // gives every lookup a use.
            total += nearest_palette_index(c >> 16, (c >> 8) & 0xFF, c & 0xFF, builtin_q2_palette);
        }
        // Without this the compiler could drop the unused sum and the searches with it.
        benchmark::DoNotOptimize(total);
    }
    // Gives a rate in colours per second; the factor must match the count in million_colours.
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_MatchRandom_Fast(benchmark::State& state) {
    const ColorMatcher matcher(builtin_q2_palette, MatchMethod::fast);
    for (auto _ : state) {
        unsigned total = 0;
        for (const uint32_t c : million_colours()) {
            // The casts keep the low byte, so 0x123456 is passed as 0x12, 0x34 and 0x56.
            total += matcher.nearest(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// Level 0 of the typical texture, as the conversion makes it.
void match_typical(benchmark::State& state, MatchMethod method) {
    // Constructed outside the loop, so the constructor is not part of the measured time.
    const ColorMatcher matcher(builtin_q2_palette, method);
    const BenchImage& image = typical_1024();
    state.counters["distinct_colours"] = static_cast<double>(distinct_colours(image));
    for (auto _ : state) {
        auto indices =
            quantise_pixels(image.pixels, image.pixel_size, PixelRule::colour, 255, matcher);
        benchmark::DoNotOptimize(indices.data());
    }
}

void BM_MatchTypical_Reference(benchmark::State& state) {
    match_typical(state, MatchMethod::reference);
}

void BM_MatchTypical_Fast(benchmark::State& state) {
    match_typical(state, MatchMethod::fast);
}

// The three mip levels of the typical texture.
void mip_typical(benchmark::State& state, MatchMethod method) {
    const ColorMatcher matcher(builtin_q2_palette, method);
    const BenchImage& image = typical_1024();
    // Made once, before timing, and with the fast matcher for either method, so that only the mip
    // chain's own matching differs between the two results.
    const auto level0 = quantise_pixels(image.pixels, image.pixel_size, PixelRule::colour, 255,
                                        ColorMatcher(builtin_q2_palette, MatchMethod::fast));
    for (auto _ : state) {
        auto chain = build_mip_chain(level0, image.width, image.height, matcher, MipAlpha::colour);
        benchmark::DoNotOptimize(chain->data());
    }
}

void BM_MipTypical_Reference(benchmark::State& state) {
    mip_typical(state, MatchMethod::reference);
}

void BM_MipTypical_Fast(benchmark::State& state) {
    mip_typical(state, MatchMethod::fast);
}

// Making the whole grid on one thread: the constructor, then the first lookup, which makes
// every slab.
void BM_BuildMatcher(benchmark::State& state) {
    for (auto _ : state) {
        // A new matcher for each pass: one kept outside the loop would already have its slabs
        // after the first lookup, and later passes would time a plain lookup.
        const ColorMatcher matcher(builtin_q2_palette, MatchMethod::fast);
        benchmark::DoNotOptimize(matcher.nearest(0, 0, 0));
    }
}

}  // namespace

// Reference and fast variants are registered in pairs with the same unit, so their times can be
// compared line by line.
BENCHMARK(BM_MatchRandom_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchRandom_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchTypical_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchTypical_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MipTypical_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MipTypical_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMatcher)->Unit(benchmark::kMillisecond);
