// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/picture_difference.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/perceptual/cie_lab.h"
#include "core/perceptual/ciede2000.h"
#include "core/perceptual/portable_math.h"

namespace walsmith {

namespace {

constexpr size_t kRgb = 3;

bool holds_picture(std::span<const uint8_t> source, std::span<const uint8_t> result,
                   std::span<const uint8_t> compared, uint32_t width, uint32_t height) {
    const uint64_t pixels = uint64_t{width} * height;
    return pixels != 0 && source.size() / kRgb >= pixels && result.size() / kRgb >= pixels &&
           compared.size() >= pixels;
}

// exp(-k^2 / (2 sigma^2)) for k from -radius to radius, from the project's own exp so that
// every platform gives the same figures. Not normalised: each window's sum is divided by the
// weight of its compared pixels anyway.
std::vector<double> gaussian_weights(int radius, double sigma) {
    std::vector<double> weights;
    for (int k = -radius; k <= radius; ++k) {
        weights.push_back(portable_exp(-(k * k) / (2.0 * sigma * sigma)));
    }
    return weights;
}

uint32_t wrapped(int64_t i, uint32_t size) {
    const int64_t n = size;
    return static_cast<uint32_t>(((i % n) + n) % n);
}

// For every compared pixel, row by row, the weighted means of kChannels values over the
// compared pixels of a separable window that wraps around the edges. fill(y, values) writes
// row y's values, kChannels per pixel, and gives row y's compared bytes; start_row(y) gives
// them again before visit(x, y, means) is called with the means of each compared pixel of row
// y. Holds the window's rows summed across, not the picture: (window height) x width x
// (kChannels + 1).
template <size_t kChannels, typename Fill, typename StartRow, typename Visit>
void visit_window_means(const std::vector<double>& weights, uint32_t width, uint32_t height,
                        Fill fill, StartRow start_row, Visit visit) {
    constexpr size_t kSums = kChannels + 1;  // the channels, and the compared pixels' weight
    const size_t taps = weights.size();
    const int64_t radius = static_cast<int64_t>(taps / 2);
    std::vector<uint32_t> columns(size_t{width} * taps);
    for (uint32_t x = 0; x < width; ++x) {
        for (size_t k = 0; k < taps; ++k) {
            columns[x * taps + k] = wrapped(int64_t{x} + static_cast<int64_t>(k) - radius, width);
        }
    }
    std::vector<double> values(size_t{width} * kChannels);
    // Row u of the window (from -radius above the first row to radius below the last, before
    // wrapping) summed across, in slot (u + radius) % taps: any taps rows in a row are apart.
    std::vector<double> ring(taps * width * kSums);
    const auto sum_across = [&](int64_t u) {
        const uint32_t y = wrapped(u, height);
        const uint8_t* row_compared = fill(y, std::span<double>(values));
        double* sums = ring.data() + static_cast<size_t>(u + radius) % taps * width * kSums;
        for (uint32_t x = 0; x < width; ++x) {
            std::array<double, kSums> sum{};
            for (size_t k = 0; k < taps; ++k) {
                const uint32_t from = columns[x * taps + k];
                if (row_compared[from] == 0) {
                    continue;
                }
                const double weight = weights[k];
                for (size_t c = 0; c < kChannels; ++c) {
                    sum[c] += weight * values[from * kChannels + c];
                }
                sum[kChannels] += weight;
            }
            std::copy(sum.begin(), sum.end(), sums + x * kSums);
        }
    };
    for (int64_t u = -radius; u < radius; ++u) {
        sum_across(u);
    }
    std::vector<double> column(size_t{width} * kSums);
    std::array<double, kChannels> means{};
    for (uint32_t y = 0; y < height; ++y) {
        sum_across(int64_t{y} + radius);
        std::fill(column.begin(), column.end(), 0.0);
        for (size_t k = 0; k < taps; ++k) {
            const double weight = weights[k];
            const double* sums = ring.data() + (y + k) % taps * width * kSums;
            for (size_t i = 0; i < column.size(); ++i) {
                column[i] += weight * sums[i];
            }
        }
        const uint8_t* row_compared = start_row(y);
        for (uint32_t x = 0; x < width; ++x) {
            if (row_compared[x] == 0) {
                continue;
            }
            const double* sum = column.data() + x * kSums;
            for (size_t c = 0; c < kChannels; ++c) {
                means[c] = sum[c] / sum[kChannels];
            }
            visit(x, y, means);
        }
    }
}

// The differences of pairs of colours met before, in a table of recent pairs: a picture of
// palette art meets a few pairs over and over, and a difference costs far more than a lookup.
class PairDifferences {
  public:
    // From 256 slots up to 16384, about one slot per pixel.
    explicit PairDifferences(uint64_t pixels) {
        unsigned bits = 8;
        while (bits < 14 && (uint64_t{1} << bits) < pixels) {
            ++bits;
        }
        shift_ = 64 - bits;
        // Key 0 is black against black, never asked for: equal colours differ by 0.
        keys_.assign(size_t{1} << bits, 0);
        values_.assign(size_t{1} << bits, 0.0);
    }

    // Of two colours that are not equal.
    double of(const uint8_t* s, const uint8_t* r) {
        const uint64_t key = uint64_t{s[0]} << 40 | uint64_t{s[1]} << 32 | uint64_t{s[2]} << 24 |
                             uint64_t{r[0]} << 16 | uint64_t{r[1]} << 8 | r[2];
        const size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
        if (keys_[slot] != key) {
            keys_[slot] = key;
            values_[slot] =
                ciede2000(lab_from_srgb(s[0], s[1], s[2]), lab_from_srgb(r[0], r[1], r[2]));
        }
        return values_[slot];
    }

  private:
    unsigned shift_ = 0;
    std::vector<uint64_t> keys_;
    std::vector<double> values_;
};

}  // namespace

PictureDifference picture_difference(std::span<const uint8_t> source,
                                     std::span<const uint8_t> result,
                                     std::span<const uint8_t> compared, uint32_t width,
                                     uint32_t height) {
    if (!holds_picture(source, result, compared, width, height)) {
        return {};
    }
    return picture_difference(
        [&](uint32_t y) {
            const size_t at = size_t{y} * width;
            return DifferenceRow{source.data() + at * kRgb, result.data() + at * kRgb,
                                 compared.data() + at};
        },
        width, height);
}

PictureDifference picture_difference(const DifferenceRows& rows, uint32_t width, uint32_t height) {
    PictureDifference figures;
    if (width == 0 || height == 0) {
        return figures;
    }
    const uint64_t pixels = uint64_t{width} * height;
    double sum = 0.0;
    double blurred_sum = 0.0;
    // Per pixel: the source's linear light, then the result's.
    const auto fill = [&](uint32_t y, std::span<double> values) {
        const DifferenceRow row = rows(y);
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = size_t{x} * kRgb;
            for (size_t c = 0; c < kRgb; ++c) {
                values[x * 2 * kRgb + c] = kSrgbLinear[row.source[at + c]];
                values[x * 2 * kRgb + kRgb + c] = kSrgbLinear[row.result[at + c]];
            }
        }
        return row.compared;
    };
    DifferenceRow current;
    const auto start_row = [&](uint32_t y) {
        current = rows(y);
        return current.compared;
    };
    PairDifferences pairs(pixels);
    // The blurred colours of the pixel before: alike across a flat area.
    std::array<double, 2 * kRgb> last_means{-1.0};
    double last_blurred = 0.0;
    const auto visit = [&](uint32_t x, uint32_t, const std::array<double, 2 * kRgb>& means) {
        ++figures.compared;
        const uint8_t* s = current.source + size_t{x} * kRgb;
        const uint8_t* r = current.result + size_t{x} * kRgb;
        if (!std::equal(s, s + kRgb, r)) {
            sum += pairs.of(s, r);
        }
        if (means != last_means) {
            last_means = means;
            last_blurred = std::equal(means.begin(), means.begin() + kRgb, means.begin() + kRgb)
                               ? 0.0
                               : ciede2000(lab_from_linear(means[0], means[1], means[2]),
                                           lab_from_linear(means[3], means[4], means[5]));
        }
        blurred_sum += last_blurred;
    };
    visit_window_means<2 * kRgb>(gaussian_weights(3, 1.0), width, height, fill, start_row, visit);
    if (figures.compared != 0) {
        figures.delta_e = sum / static_cast<double>(figures.compared);
        figures.blurred_delta_e = blurred_sum / static_cast<double>(figures.compared);
    }
    return figures;
}

double luminance_ssim(std::span<const uint8_t> source, std::span<const uint8_t> result,
                      std::span<const uint8_t> compared, uint32_t width, uint32_t height) {
    if (!holds_picture(source, result, compared, width, height)) {
        return 1.0;
    }
    constexpr double kC1 = (0.01 * 255.0) * (0.01 * 255.0);
    constexpr double kC2 = (0.03 * 255.0) * (0.03 * 255.0);
    const auto luma = [](const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
    // Per pixel: x, y, x^2, y^2 and xy, whose window means give the local statistics.
    const auto fill = [&](uint32_t y, std::span<double> values) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = (size_t{y} * width + x) * kRgb;
            const double a = luma(source.data() + at);
            const double b = luma(result.data() + at);
            double* v = values.data() + size_t{x} * 5;
            v[0] = a;
            v[1] = b;
            v[2] = a * a;
            v[3] = b * b;
            v[4] = a * b;
        }
        return compared.data() + size_t{y} * width;
    };
    double sum = 0.0;
    uint64_t count = 0;
    const auto visit = [&](uint32_t, uint32_t, const std::array<double, 5>& m) {
        const double variance_a = m[2] - m[0] * m[0];
        const double variance_b = m[3] - m[1] * m[1];
        const double covariance = m[4] - m[0] * m[1];
        sum += (2.0 * m[0] * m[1] + kC1) * (2.0 * covariance + kC2) /
               ((m[0] * m[0] + m[1] * m[1] + kC1) * (variance_a + variance_b + kC2));
        ++count;
    };
    const auto start_row = [&](uint32_t y) { return compared.data() + size_t{y} * width; };
    visit_window_means<5>(gaussian_weights(5, 1.5), width, height, fill, start_row, visit);
    return count == 0 ? 1.0 : sum / static_cast<double>(count);
}

}  // namespace walsmith
