#include "wal/wal_texture.h"

#include <cmath>

namespace {

constexpr double kGamma = 2.2;
constexpr double kInverseGamma = 0.45454545454545453;  // the double nearest to 1/2.2

using LinearTable = std::array<double, 256>;

// pow(e / 255.0, 2.2) for every byte value: the very doubles the filter would compute
// per pixel, so the table changes no result.
LinearTable make_linear_table() {
    LinearTable table{};
    for (size_t e = 0; e < table.size(); ++e) {
        table[e] = std::pow(static_cast<double>(e) / 255.0, kGamma);
    }
    return table;
}

const LinearTable& linear_table() {
    static const LinearTable table = make_linear_table();
    return table;
}

uint8_t to_channel(double sum) {
    const double average = sum * 0.25;
    const double value = std::pow(average, kInverseGamma) * 255.0;
    return static_cast<uint8_t>(static_cast<int>(value) & 0xFF);
}

}  // namespace

void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const ColorMatcher& matcher) {
    if (width <= 1 || height <= 1) {
        return;
    }
    const LinearTable& linear = linear_table();
    const Palette& palette = matcher.palette();
    const uint64_t source_row = width;
    const uint64_t half_width = width / 2;
    const uint64_t half_height = height / 2;
    for (uint64_t y = 0; y < half_height; ++y) {
        const uint8_t* upper = source + 2 * y * source_row;
        const uint8_t* lower = upper + source_row;
        uint8_t* out = destination + y * half_width;
        for (uint64_t x = 0; x < half_width; ++x) {
            // The order of the four additions is part of the result.
            const uint8_t block[4] = {upper[2 * x], upper[2 * x + 1], lower[2 * x],
                                      lower[2 * x + 1]};
            double sums[3] = {0.0, 0.0, 0.0};
            for (const uint8_t pixel : block) {
                for (size_t channel = 0; channel < 3; ++channel) {
                    sums[channel] += linear[palette[pixel * size_t{3} + channel]];
                }
            }
            out[x] = matcher.nearest(to_channel(sums[0]), to_channel(sums[1]), to_channel(sums[2]));
        }
    }
}
