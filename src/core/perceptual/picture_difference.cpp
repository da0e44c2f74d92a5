// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/perceptual/picture_difference.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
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

// exp(-k^2 / (2 sigma^2)) for k from -kRadius to kRadius, from the project's own exp so that
// every platform gives the same figures. Not normalised: each window's sum is divided by the
// weight of its compared pixels anyway.
template <int kRadius>
std::array<double, 2 * kRadius + 1> gaussian_weights(double sigma) {
    std::array<double, 2 * kRadius + 1> weights{};
    for (int k = -kRadius; k <= kRadius; ++k) {
        weights[static_cast<size_t>(k + kRadius)] = portable_exp(-(k * k) / (2.0 * sigma * sigma));
    }
    return weights;
}

uint32_t wrapped(int64_t i, uint32_t size) {
    const int64_t n = size;
    return static_cast<uint32_t>(((i % n) + n) % n);
}

// weights[0] at(0) + weights[1] at(1) + ..., added in that order, the loop written out: left
// a loop of seven or eleven, it costs as much again as its sums.
template <size_t kTaps, typename At>
double weighted_taps(const std::array<double, kTaps>& weights, At at) {
    return [&]<size_t... k>(std::index_sequence<k...>) {
        double sum = 0.0;
        ((sum += weights[k] * at(k)), ...);
        return sum;
    }
    (std::make_index_sequence<kTaps>{});
}

// out[x] = weights[0] rows[0][x] + weights[1] rows[1][x] + ..., added in that order, for x
// below `count` rounded up to even (the buffers here have room): two pixels a step, which the
// compiler takes as the two lanes of one register.
template <size_t kTaps>
void weighted_rows(const std::array<double, kTaps>& weights,
                   const std::array<const double*, kTaps>& rows, double* out, size_t count) {
    for (size_t x = 0; x < count; x += 2) {
        const double first = weighted_taps(weights, [&](size_t k) { return rows[k][x]; });
        const double second = weighted_taps(weights, [&](size_t k) { return rows[k][x + 1]; });
        out[x] = first;
        out[x + 1] = second;
    }
}

// For every compared pixel, row by row, the weighted means of `channels` values over the
// compared pixels of a separable window of 2 kRadius + 1 taps that wraps around the edges.
// fill(y, values, stride) writes row y's values, value c of pixel x at values[c * stride + x],
// and gives row y's compared bytes (a left-out pixel's values are not read); it is called for
// the rows of the window's reach, -kRadius to height + kRadius - 1, wrapped. Then
// visit(y, means, stride, compared) is called for each row y, means[c * stride + x] the mean c
// of its pixel x where compared[x] is not 0. Holds the window's rows summed across and their
// compared bytes, not the picture: (window height) x width x (channels + 1) doubles.
template <int kRadius, typename Fill, typename Visit>
void visit_window_means(const std::array<double, 2 * kRadius + 1>& weights, size_t channels,
                        uint32_t width, uint32_t height, Fill fill, Visit visit) {
    constexpr size_t kTaps = 2 * kRadius + 1;
    const size_t sums = channels + 1;  // the channels, and the compared pixels' weight
    const size_t even = (size_t{width} + 1) & ~size_t{1};
    // Row u's values plane by plane, each with kRadius wrapped values either side, so that a
    // pixel's window is a run of the plane; a left-out pixel's values and weight are 0, which
    // leaves every sum as if it were skipped.
    const size_t stride = even + 2 * kRadius;
    std::vector<double> values(sums * stride);
    // Row u of the window (from -kRadius above the first row to kRadius below the last,
    // before wrapping) summed across, plane by plane, in slot (u + kRadius) % kTaps: any
    // kTaps rows in a row are apart.
    std::vector<double> ring(kTaps * sums * even);
    std::vector<uint8_t> ring_compared(kTaps * width);
    // A row that compares every pixel, as most do, has the same weight across at each: its
    // weight plane is written only when a window also holds a row with holes, and a window of
    // such rows alone has the same weight down at each pixel. The sums of ones in the taps'
    // order, so the same bits as the planes' sums would be.
    std::array<bool, kTaps> whole{};
    const double across = weighted_taps(weights, [](size_t) { return 1.0; });
    const double down = weighted_taps(weights, [across](size_t) { return across; });
    std::array<const double*, kTaps> taps{};
    const auto weight_plane = [&](size_t slot) {
        return ring.data() + (slot * sums + channels) * even;
    };
    const auto sum_across = [&](int64_t u) {
        const size_t slot = static_cast<size_t>(u + kRadius) % kTaps;
        const uint8_t* row_compared = fill(wrapped(u, height), values.data() + kRadius, stride);
        std::copy_n(row_compared, width, ring_compared.begin() + slot * width);
        whole[slot] = std::all_of(row_compared, row_compared + width,
                                  [](uint8_t compared) { return compared != 0; });
        if (!whole[slot]) {
            double* weight = values.data() + channels * stride + kRadius;
            for (uint32_t x = 0; x < width; ++x) {
                weight[x] = row_compared[x] == 0 ? 0.0 : 1.0;
                if (row_compared[x] == 0) {
                    for (size_t c = 0; c < channels; ++c) {
                        values[c * stride + kRadius + x] = 0.0;
                    }
                }
            }
        }
        for (size_t c = 0; c < (whole[slot] ? channels : sums); ++c) {
            double* plane = values.data() + c * stride;
            for (int i = 0; i < kRadius; ++i) {
                plane[i] = plane[kRadius + wrapped(i - kRadius, width)];
                plane[kRadius + width + i] = plane[kRadius + wrapped(i, width)];
            }
            for (size_t k = 0; k < kTaps; ++k) {
                taps[k] = plane + k;
            }
            weighted_rows(weights, taps, ring.data() + (slot * sums + c) * even, width);
        }
    };
    for (int64_t u = -kRadius; u < kRadius; ++u) {
        sum_across(u);
    }
    for (uint32_t y = 0; y < height; ++y) {
        sum_across(int64_t{y} + kRadius);
        // The window's sums down each column, where row u's values were: they are in the ring
        // now. Rows y - kRadius to y + kRadius are in slots y % kTaps onwards.
        const bool all_whole = std::all_of(whole.begin(), whole.end(), [](bool w) { return w; });
        double* column = values.data();
        for (size_t c = 0; c < (all_whole ? channels : sums); ++c) {
            for (size_t k = 0; k < kTaps; ++k) {
                const size_t slot = (y + k) % kTaps;
                if (c == channels && whole[slot]) {
                    std::fill_n(weight_plane(slot), even, across);
                }
                taps[k] = ring.data() + (slot * sums + c) * even;
            }
            weighted_rows(weights, taps, column + c * stride, width);
        }
        // The sums over their weights, in place; a left-out pixel's are not read.
        const double* weight = column + channels * stride;
        for (size_t c = 0; c < channels; ++c) {
            double* means = column + c * stride;
            if (all_whole) {
                for (size_t x = 0; x < width; x += 2) {
                    const double first = means[x] / down;
                    const double second = means[x + 1] / down;
                    means[x] = first;
                    means[x + 1] = second;
                }
                continue;
            }
            for (size_t x = 0; x < width; x += 2) {
                const double first = means[x] / weight[x];
                const double second = means[x + 1] / weight[x + 1];
                means[x] = first;
                means[x + 1] = second;
            }
        }
        visit(y, column, stride, ring_compared.data() + (y + kRadius) % kTaps * width);
    }
}

// The rows a wrapping window meets twice, those within the radius of the top or the bottom
// (every row of a picture no taller than two radii), kept as first read, so that each row is
// asked of the caller once: the source's, each result's and the compared bytes.
class EdgeRows {
  public:
    EdgeRows(uint32_t width, uint32_t height, uint32_t radius, size_t results)
        : width_(width), height_(height), radius_(radius), results_(results) {
        const size_t slots = height <= 2 * radius ? height : 2 * radius;
        bytes_.resize(slots * width * bytes_per_pixel());
        pointers_.resize(slots * results);
        kept_.resize(slots);
    }

    const SharedDifferenceRow* find(uint32_t y) const {
        const std::optional<size_t> at = slot(y);
        return at && kept_[*at].compared != nullptr ? &kept_[*at] : nullptr;
    }

    // `row` itself, or its copy when it is one to keep.
    SharedDifferenceRow keep(uint32_t y, const SharedDifferenceRow& row) {
        const std::optional<size_t> at = slot(y);
        if (!at) {
            return row;
        }
        const size_t rgb = size_t{width_} * kRgb;
        uint8_t* bytes = bytes_.data() + *at * width_ * bytes_per_pixel();
        const uint8_t** results = pointers_.data() + *at * results_;
        std::copy_n(row.source, rgb, bytes);
        for (size_t r = 0; r < results_; ++r) {
            results[r] = bytes + (r + 1) * rgb;
            std::copy_n(row.results[r], rgb, bytes + (r + 1) * rgb);
        }
        uint8_t* compared = bytes + (results_ + 1) * rgb;
        std::copy_n(row.compared, width_, compared);
        kept_[*at] = SharedDifferenceRow{bytes, results, compared};
        return kept_[*at];
    }

  private:
    size_t bytes_per_pixel() const { return (results_ + 1) * kRgb + 1; }

    std::optional<size_t> slot(uint32_t y) const {
        if (height_ <= 2 * radius_ || y < radius_) {
            return y;
        }
        if (y >= height_ - radius_) {
            return radius_ + (y - (height_ - radius_));
        }
        return std::nullopt;
    }

    uint32_t width_;
    uint32_t height_;
    uint32_t radius_;
    size_t results_;
    std::vector<uint8_t> bytes_;
    std::vector<const uint8_t*> pointers_;
    std::vector<SharedDifferenceRow> kept_;  // a row not yet read has no compared bytes
};

// Pairs of colours in L*a*b* whose differences are taken together: ciede2000_of_pairs, several
// at a time. A few hundred at once are enough, whatever the picture's width.
class PairBatch {
  public:
    static constexpr size_t kCapacity = 256;

    explicit PairBatch(const QuickCubeRoots& roots) : roots_(roots) {}

    bool full() const { return count_ == kCapacity; }

    // The pair's number, until the next clear().
    int32_t add(const LabColour& source, const LabColour& result) {
        sources_[count_] = source;
        results_[count_] = result;
        return static_cast<int32_t>(count_++);
    }

    LabColour lab_of(const LinearColour& c) const {
        return quick_lab_from_linear(roots_, c[0], c[1], c[2]);
    }

    void take_differences() {
        ciede2000_of_pairs(std::span(sources_).first(count_), std::span(results_).first(count_),
                           differences_);
    }

    double difference(int32_t pair) const { return differences_[static_cast<size_t>(pair)]; }

    void clear() { count_ = 0; }

  private:
    const QuickCubeRoots& roots_;
    size_t count_ = 0;
    std::array<LabColour, kCapacity> sources_{};
    std::array<LabColour, kCapacity> results_{};
    std::array<double, kCapacity> differences_{};
};

LinearColour linear_of(const uint8_t* c) {
    return {kSrgbLinear[c[0]], kSrgbLinear[c[1]], kSrgbLinear[c[2]]};
}

// The differences of pairs of colours met before, in a table of recent pairs: a picture of
// palette art meets a few pairs over and over, and a difference costs far more than a lookup.
// Pairs not met before are taken together, in `batch`.
class PairDifferences {
  public:
    // From 256 slots up to 16384, about one slot per pixel.
    PairDifferences(uint64_t pixels, uint32_t width, PairBatch& batch)
        : batch_(batch), value_of_(width) {
        unsigned bits = 8;
        while (bits < 14 && (uint64_t{1} << bits) < pixels) {
            ++bits;
        }
        shift_ = 64 - bits;
        slots_.resize(size_t{1} << bits);
    }

    // The sum of the differences of the row's compared pixels, `source` against `result`, in
    // their order; `compared` counts them.
    double row_sum(const uint8_t* source, const uint8_t* result, const uint8_t* row_compared,
                   uint64_t& compared) {
        const auto width = static_cast<uint32_t>(value_of_.size());
        double sum = 0.0;
        uint32_t from = 0;  // the first pixel not yet added
        // The pending pairs' differences, then the pixels before `to` added.
        const auto take = [&](uint32_t to) {
            batch_.take_differences();
            for (Slot* slot : written_) {
                slot->value = known(slot->value);
            }
            for (; from < to; ++from) {
                if (row_compared[from] != 0) {
                    ++compared;
                    sum += known(value_of_[from]);
                }
            }
            batch_.clear();
            written_.clear();
        };
        for (uint32_t x = 0; x < width; ++x) {
            value_of_[x] = 0.0;
            const uint8_t* s = source + size_t{x} * kRgb;
            const uint8_t* r = result + size_t{x} * kRgb;
            if (row_compared[x] == 0 || std::equal(s, s + kRgb, r)) {
                continue;
            }
            const uint64_t key = uint64_t{s[0]} << 40 | uint64_t{s[1]} << 32 |
                                 uint64_t{s[2]} << 24 | uint64_t{r[0]} << 16 | uint64_t{r[1]} << 8 |
                                 r[2];
            Slot& slot = slots_[static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> shift_)];
            if (slot.key != key) {
                if (batch_.full()) {
                    take(x);
                }
                slot = {key, pending(batch_.add(batch_.lab_of(linear_of(s)),
                                                batch_.lab_of(linear_of(r))))};
                written_.push_back(&slot);
            }
            value_of_[x] = slot.value;
        }
        take(width);
        return sum;
    }

  private:
    // Key 0 is black against black, never asked for: equal colours differ by 0.
    struct Slot {
        uint64_t key = 0;
        double value = 0.0;  // below 0 while its pair is in the batch
    };

    // A difference is never below 0: a value below it is the number of a pair in the batch.
    static double pending(int32_t pair) { return -1.0 - pair; }
    double known(double value) const {
        return value < 0.0 ? batch_.difference(static_cast<int32_t>(-1.0 - value)) : value;
    }

    PairBatch& batch_;
    unsigned shift_ = 0;
    std::vector<Slot> slots_;
    std::vector<Slot*> written_;    // the slots of the pairs in the batch
    std::vector<double> value_of_;  // each pixel's difference, or its pending pair
};

// The L*a*b* of a row's blurred source colours, each taken once for all the results that
// need it.
class SourceLabs {
  public:
    SourceLabs(uint32_t width, const PairBatch& batch)
        : batch_(batch), labs_(width), row_of_(width, kNoRow) {}

    // Row y's means: three planes `stride` apart.
    void start_row(uint32_t y, const double* means, size_t stride) {
        y_ = y;
        means_ = means;
        stride_ = stride;
    }

    const LabColour& at(uint32_t x) {
        if (row_of_[x] != y_) {
            labs_[x] = batch_.lab_of({means_[x], means_[stride_ + x], means_[2 * stride_ + x]});
            row_of_[x] = y_;
        }
        return labs_[x];
    }

  private:
    static constexpr uint32_t kNoRow = ~uint32_t{0};
    const PairBatch& batch_;
    std::vector<LabColour> labs_;
    std::vector<uint32_t> row_of_;
    uint32_t y_ = kNoRow;
    const double* means_ = nullptr;
    size_t stride_ = 0;
};

// The blurred figure of one result, row by row from the window's means: each row's blurred
// colours in linear light, a pair for each pixel unless it is the pixel before's (alike across
// a flat area), another result's at that pixel (results made alike from the same source often
// are), or the two are equal, whose difference is 0; their differences taken together, and
// added up in the pixels' order.
class BlurredSum {
  public:
    explicit BlurredSum(uint32_t width) : pair_of_(width), values_(width) {}

    // Another result of the same row, done before: its means and its sum.
    struct Earlier {
        const double* means = nullptr;
        const BlurredSum* sum = nullptr;
    };

    // Row y's means: the source's three planes at `source`, the result's at `result`, a plane
    // `stride` apart.
    void add_row(const double* source, const double* result, size_t stride, const uint8_t* compared,
                 std::span<const Earlier> earlier, SourceLabs& source_labs, PairBatch& batch) {
        const auto width = static_cast<uint32_t>(pair_of_.size());
        uint32_t from = 0;  // the first pixel not yet added
        const auto take = [&](uint32_t to) {
            batch.take_differences();
            double sum = sum_;
            double last = last_blurred_;
            for (; from < to; ++from) {
                if (compared[from] == 0) {
                    continue;
                }
                const int32_t pair = pair_of_[from];
                if (pair >= 0) {
                    last = batch.difference(pair);
                } else if (pair == kNone) {
                    last = 0.0;
                } else if (pair != kAsBefore) {
                    last = earlier[static_cast<size_t>(kFirstEarlier - pair)].sum->values_[from];
                }
                values_[from] = last;
                sum += last;
            }
            sum_ = sum;
            last_blurred_ = last;
            batch.clear();
        };
        for (uint32_t x = 0; x < width; ++x) {
            pair_of_[x] = kAsBefore;
            if (compared[x] == 0) {
                continue;
            }
            // Compared and kept one by one: a copy of the whole array, read back at once
            // after its parts were written, stalls on the writes.
            bool same = true;
            for (size_t c = 0; c < kRgb; ++c) {
                const double mean = source[c * stride + x];
                same = same && mean == last_means_[c];
                last_means_[c] = mean;
            }
            for (size_t c = 0; c < kRgb; ++c) {
                const double mean = result[c * stride + x];
                same = same && mean == last_means_[kRgb + c];
                last_means_[kRgb + c] = mean;
            }
            if (same) {
                continue;
            }
            const std::array<double, 2 * kRgb>& m = last_means_;
            const auto alike = [&](const Earlier& other) {
                return other.means[x] == m[3] && other.means[stride + x] == m[4] &&
                       other.means[2 * stride + x] == m[5];
            };
            const auto found = std::find_if(earlier.begin(), earlier.end(), alike);
            if (found != earlier.end()) {
                pair_of_[x] = kFirstEarlier - static_cast<int32_t>(found - earlier.begin());
                continue;
            }
            if (std::equal(m.begin(), m.begin() + kRgb, m.begin() + kRgb)) {
                pair_of_[x] = kNone;
                continue;
            }
            if (batch.full()) {
                take(x);
            }
            pair_of_[x] = batch.add(source_labs.at(x), batch.lab_of({m[3], m[4], m[5]}));
        }
        take(width);
    }

    double sum() const { return sum_; }

  private:
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kAsBefore = -2;
    static constexpr int32_t kFirstEarlier = -3;  // -3 - i: the value of earlier[i]
    std::array<double, 2 * kRgb> last_means_{-1.0};
    double last_blurred_ = 0.0;
    double sum_ = 0.0;
    std::vector<int32_t> pair_of_;
    std::vector<double> values_;  // each compared pixel's value in the row last added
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
    const uint8_t* result = nullptr;
    const std::vector<PictureDifference> figures = picture_differences(
        [&](uint32_t y) {
            const DifferenceRow row = rows(y);
            result = row.result;
            return SharedDifferenceRow{row.source, &result, row.compared};
        },
        1, width, height);
    return figures.front();
}

std::vector<PictureDifference> picture_differences(const SharedDifferenceRows& rows, size_t results,
                                                   uint32_t width, uint32_t height) {
    std::vector<PictureDifference> figures(results);
    if (width == 0 || height == 0 || results == 0) {
        return figures;
    }
    constexpr int kRadius = 3;
    std::vector<double> sums(results);
    // Pairs taken together: a row's new pairs as it is read, then its blurred ones. The pairs
    // met before serve every result.
    PairBatch batch(quick_cube_roots());
    PairDifferences pairs(uint64_t{width} * height, width, batch);
    EdgeRows edges(width, height, kRadius, results);
    // Each row as the caller gives it once, its pixels' own differences taken then.
    const auto row_of = [&](uint32_t y) {
        if (const SharedDifferenceRow* kept = edges.find(y)) {
            return *kept;
        }
        const SharedDifferenceRow row = rows(y);
        for (size_t r = 0; r < results; ++r) {
            sums[r] += pairs.row_sum(row.source, row.results[r], row.compared, figures[r].compared);
        }
        return edges.keep(y, row);
    };
    // Per pixel: the source's linear light, then each result's.
    const auto fill = [&](uint32_t y, double* values, size_t stride) {
        const SharedDifferenceRow row = row_of(y);
        for (size_t c = 0; c < kRgb; ++c) {
            double* source = values + c * stride;
            for (uint32_t x = 0; x < width; ++x) {
                source[x] = kSrgbLinear[row.source[x * kRgb + c]];
            }
        }
        for (size_t r = 0; r < results; ++r) {
            for (size_t c = 0; c < kRgb; ++c) {
                double* result = values + ((r + 1) * kRgb + c) * stride;
                for (uint32_t x = 0; x < width; ++x) {
                    result[x] = kSrgbLinear[row.results[r][x * kRgb + c]];
                }
            }
        }
        return row.compared;
    };
    std::vector<BlurredSum> blurred(results, BlurredSum(width));
    SourceLabs source_labs(width, batch);
    // A result's pixel is looked for in the result before it and in the first: among the
    // modes, those are the likeliest to have chosen alike.
    std::vector<BlurredSum::Earlier> earlier;
    const auto visit = [&](uint32_t y, const double* means, size_t stride,
                           const uint8_t* compared) {
        source_labs.start_row(y, means, stride);
        const auto means_of = [&](size_t r) { return means + (r + 1) * kRgb * stride; };
        for (size_t r = 0; r < results; ++r) {
            earlier.clear();
            for (const size_t other : {r - 1, size_t{0}}) {
                if (other < r && (earlier.empty() || earlier.front().sum != &blurred[other])) {
                    earlier.push_back({means_of(other), &blurred[other]});
                }
            }
            blurred[r].add_row(means, means_of(r), stride, compared, earlier, source_labs, batch);
        }
    };
    visit_window_means<kRadius>(gaussian_weights<kRadius>(1.0), (results + 1) * kRgb, width, height,
                                fill, visit);
    for (size_t r = 0; r < results; ++r) {
        if (figures[r].compared != 0) {
            figures[r].delta_e = sums[r] / static_cast<double>(figures[r].compared);
            figures[r].blurred_delta_e =
                blurred[r].sum() / static_cast<double>(figures[r].compared);
        }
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
    const auto fill = [&](uint32_t y, double* values, size_t stride) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = (size_t{y} * width + x) * kRgb;
            const double a = luma(source.data() + at);
            const double b = luma(result.data() + at);
            values[x] = a;
            values[stride + x] = b;
            values[2 * stride + x] = a * a;
            values[3 * stride + x] = b * b;
            values[4 * stride + x] = a * b;
        }
        return compared.data() + size_t{y} * width;
    };
    double sum = 0.0;
    uint64_t count = 0;
    const auto visit = [&](uint32_t, const double* means, size_t stride,
                           const uint8_t* row_compared) {
        for (uint32_t x = 0; x < width; ++x) {
            if (row_compared[x] == 0) {
                continue;
            }
            std::array<double, 5> m{};
            for (size_t c = 0; c < m.size(); ++c) {
                m[c] = means[c * stride + x];
            }
            const double variance_a = m[2] - m[0] * m[0];
            const double variance_b = m[3] - m[1] * m[1];
            const double covariance = m[4] - m[0] * m[1];
            sum += (2.0 * m[0] * m[1] + kC1) * (2.0 * covariance + kC2) /
                   ((m[0] * m[0] + m[1] * m[1] + kC1) * (variance_a + variance_b + kC2));
            ++count;
        }
    };
    visit_window_means<5>(gaussian_weights<5>(1.5), 5, width, height, fill, visit);
    return count == 0 ? 1.0 : sum / static_cast<double>(count);
}

}  // namespace walsmith
