// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench_images.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "formats/tga/tga_header.h"

using namespace walsmith;

namespace {

// Builds seeded test pictures in memory and turns them into TGA bytes. Both picture makers get a
// zeroed buffer from blank, compute each pixel in floating point from sine waves and store it with
// put, which rounds through to_byte and, in 32-bit pictures, adds the alpha from alpha_at.
// tga_file puts a header before those bytes and can pack them into run-length packets, while
// distinct_colours counts colours without regard to alpha. Random colours take a separate path,
// from a counter sent through scatter.
uint8_t to_byte(double value) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
}

// A bijection of the 24-bit numbers that scatters neighbours: odd multipliers and
// xor-shifts are both invertible modulo 2^24.
uint32_t scatter(uint32_t value) {
    // Unsigned products wrap modulo 2^32, a multiple of 2^24, so masking afterwards is exact. The
    // mask must come before each shift, or stray high bits would fall into the low 24 and break
    // the one-to-one mapping.
    constexpr uint32_t kMask = 0xFFFFFF;
    value = (value * 0x9E3779u + 0x5bd1e9u) & kMask;
    value ^= value >> 11;
    value = (value * 0xC2B2AFu) & kMask;
    value ^= value >> 13;
    return (value * 0x27D4EBu) & kMask;
}

BenchImage blank(uint16_t width, uint16_t height, bool with_alpha) {
    BenchImage image;
    image.width = width;
    image.height = height;
    image.pixel_size = with_alpha ? 4 : 3;
    // Widening width first keeps the product out of int, where 65535 x 65535 would overflow.
    image.pixels.resize(size_t{width} * height * image.pixel_size);
    return image;
}

void put(BenchImage& image, uint32_t x, uint32_t y, double r, double g, double b, uint8_t a) {
    // Rows follow each other without padding. x and y are not checked here, so callers must stay
    // inside the picture.
    uint8_t* at = image.pixels.data() + (size_t{y} * image.width + x) * image.pixel_size;
    at[0] = to_byte(b);
    at[1] = to_byte(g);
    at[2] = to_byte(r);
    if (image.pixel_size == 4) {
        at[3] = a;
    }
}

// A cutout pattern for 32-bit pictures: round holes on a grid.
uint8_t alpha_at(uint32_t x, uint32_t y, uint32_t width) {
    // The floor of 8 keeps the modulus from being zero in pictures narrower than 8 pixels. At
    // width 1024 a cell is 128, and the test below clears pixels less than 32 from its centre.
    // Both axes use the width, so holes stay round in oblong pictures.
    const uint32_t cell = std::max(width / 8, 8u);
    const int dx = static_cast<int>(x % cell) - static_cast<int>(cell / 2);
    const int dy = static_cast<int>(y % cell) - static_cast<int>(cell / 2);
    return dx * dx + dy * dy < static_cast<int>(cell * cell / 16) ? 0 : 255;
}

}  // namespace

std::vector<uint32_t> random_distinct_colours(uint32_t count, uint32_t seed) {
    std::vector<uint32_t> colours(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Distinct inputs give distinct colours, so there are no repeats up to a count of 2^24;
        // beyond that the counter wraps. A seed only moves the starting point: item 65537 of seed
        // 1 equals item 0 of seed 2.
        colours[i] = scatter((i + seed * 0x10001u) & 0xFFFFFF);
    }
    return colours;
}

BenchImage typical_texture(uint16_t width, uint16_t height, uint32_t seed, bool with_alpha) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    BenchImage image = blank(width, height, with_alpha);
    // 4 x 4 panels, each a base colour under a soft light.
    struct Panel {
        double r, g, b, phase;
    };
    std::vector<Panel> panels(16);
    for (auto& p : panels) {
        // Braces evaluate left to right, so the order of the random draws is fixed; reordering
        // them changes every picture.
        p = {40 + 180 * unit(generator), 40 + 180 * unit(generator), 40 + 180 * unit(generator),
             6.28 * unit(generator)};
    }
    const double two_pi = 2 * std::numbers::pi;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // At 1024 x 1024, pixel (700, 300) has column 2 and row 1, giving panel 6. The last
            // pixel gives 3 and 3, so the index never passes 15.
            const Panel& p = panels[(y * 4 / height) * 4 + x * 4 / width];
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            // Light stays within 0.4 to 1.0, so with bases of 40 to 220 no channel reaches the
            // clamp in to_byte.
            const double light = 0.7 + 0.3 * std::sin(two_pi * 1.5 * u + p.phase) *
                                           std::cos(two_pi * 1.1 * v + p.phase);
            // Applied to green alone, this shifts the hue slightly as well as the brightness.
            const double tint = 0.98 + 0.02 * std::sin(two_pi * (u + v) + p.phase);
            put(image, x, y, p.r * light, p.g * light * tint, p.b * light, alpha_at(x, y, width));
        }
    }
    return image;
}

BenchImage photographic_texture(uint16_t width, uint16_t height, uint32_t seed, bool with_alpha) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.8);
    BenchImage image = blank(width, height, with_alpha);
    const double phase[3] = {6.28 * unit(generator), 6.28 * unit(generator),
                             6.28 * unit(generator)};
    const double two_pi = 2 * std::numbers::pi;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const double r = 120 + 30 * std::sin(two_pi * (0.8 * u + 0.3 * v) + phase[0]);
            const double g = 110 + 25 * std::sin(two_pi * (0.4 * u - 0.9 * v) + phase[1]);
            const double b = 90 + 20 * std::cos(two_pi * (0.6 * u + 0.5 * v) + phase[2]);
            // Each channel gets its own noise, so neighbouring pixels seldom match exactly and
            // run-length packing finds little to save. Alpha draws no random numbers, so it leaves
            // the colours of a seed unchanged.
            put(image, x, y, r + noise(generator), g + noise(generator), b + noise(generator),
                alpha_at(x, y, width));
        }
    }
    return image;
}

uint64_t distinct_colours(const BenchImage& image) {
    // One bit for each 24-bit colour, 2 MiB whatever the picture's size.
    std::vector<bool> seen(uint64_t{1} << 24);
    uint64_t count = 0;
    // Written as an addition because size() - 2 would wrap round for an empty picture.
    for (size_t at = 0; at + 2 < image.pixels.size(); at += image.pixel_size) {
        const uint32_t colour = uint32_t{image.pixels[at]} | uint32_t{image.pixels[at + 1]} << 8 |
                                uint32_t{image.pixels[at + 2]} << 16;
        if (!seen[colour]) {
            seen[colour] = true;
            ++count;
        }
    }
    return count;
}

std::vector<uint8_t> tga_file(const BenchImage& image, bool run_length) {
    TgaHeader header;
    header.image_type = run_length ? kTgaTrueColorRle : kTgaTrueColor;
    header.width = image.width;
    header.height = image.height;
    header.pixel_depth = static_cast<uint8_t>(image.pixel_size * 8);
    const auto head = serialize_tga_header(header);
    // Reserved up front: GCC 12 warns falsely about growing an 18-byte vector at -O3.
    std::vector<uint8_t> bytes;
    bytes.reserve(head.size() + image.pixels.size() + image.pixels.size() / 64 + 1);
    bytes.assign(head.begin(), head.end());
    if (!run_length) {
        bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
        return bytes;
    }
    const size_t size = image.pixel_size;
    const size_t count = image.pixels.size() / size;
    const auto same = [&](size_t i, size_t j) {
        return std::equal(image.pixels.begin() + static_cast<ptrdiff_t>(i * size),
                          image.pixels.begin() + static_cast<ptrdiff_t>((i + 1) * size),
                          image.pixels.begin() + static_cast<ptrdiff_t>(j * size));
    };
    for (size_t i = 0; i < count;) {
        size_t run = 1;
        // A packet holds at most 128 pixels, since its count is stored less one in seven bits.
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run > 1) {
            // The high bit marks a run, so three equal pixels become 0x82 followed by one pixel.
            bytes.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            bytes.insert(bytes.end(), image.pixels.begin() + static_cast<ptrdiff_t>(i * size),
                         image.pixels.begin() + static_cast<ptrdiff_t>((i + 1) * size));
            i += run;
            continue;
        }
        size_t raw = 1;
        // A raw packet stops before a pixel that equals its successor, leaving that pair to start
        // a run: A B B B C becomes raw A, run of three B, raw C. The count test comes first so
        // that same never reads past the last pixel.
        while (i + raw < count && raw < 128 &&
               (i + raw + 1 >= count || !same(i + raw, i + raw + 1))) {
            ++raw;
        }
        bytes.push_back(static_cast<uint8_t>(raw - 1));
        bytes.insert(bytes.end(), image.pixels.begin() + static_cast<ptrdiff_t>(i * size),
                     image.pixels.begin() + static_cast<ptrdiff_t>((i + raw) * size));
        i += raw;
    }
    return bytes;
}
