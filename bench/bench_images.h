// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// Test pictures for the benchmarks, made in code from a seed so every run times the same.
struct BenchImage {
    uint16_t width = 0;
    uint16_t height = 0;
    unsigned pixel_size = 3;      // 3 or 4 bytes
    std::vector<uint8_t> pixels;  // blue, green, red[, alpha], in file order
};

// `count` colours (0xRRGGBB), pairwise distinct and spread uniformly over the cube.
std::vector<uint32_t> random_distinct_colours(uint32_t count, uint32_t seed);

// A typical game texture: flat-shaded panels with smooth gradients and no noise, about
// 5,000 distinct colours at 1024 x 1024.
BenchImage typical_texture(uint16_t width, uint16_t height, uint32_t seed, bool with_alpha);

// A photograph-like texture: smooth gradients with noise, about 50,000 distinct colours at
// 1024 x 1024.
BenchImage photographic_texture(uint16_t width, uint16_t height, uint32_t seed, bool with_alpha);

uint64_t distinct_colours(const BenchImage& image);

// The image as a bottom-left TGA file, uncompressed or run-length encoded.
std::vector<uint8_t> tga_file(const BenchImage& image, bool run_length);
