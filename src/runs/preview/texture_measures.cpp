// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/texture_measures.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace walsmith {

namespace {

// A pixel at the cutout index where the source is not fully opaque is a hole the texture
// asked for.
bool asked_hole(uint8_t index, uint8_t alpha) {
    return index == kCutoutIndex && alpha != 255;
}

// `measured` (numbers of `levels`) in groups of levels with their holes in the same pixels,
// in the order of their first members: the first level's group, then the others'. Every
// level is in the first where the source is opaque, and where each mode cuts the holes the
// source asks for.
std::vector<std::vector<size_t>> alike_levels(const SourceRows& source, bool transparent,
                                              std::span<const std::span<const uint8_t>> levels,
                                              const std::vector<size_t>& measured, uint32_t width,
                                              uint32_t height) {
    if (!transparent || measured.size() < 2) {
        return {measured};
    }
    std::vector<bool> differs(measured.size(), false);
    std::vector<uint8_t> rgba(size_t{width} * 4);
    for (uint32_t y = 0; y < height; ++y) {
        source(y, rgba.data());
        const uint8_t* first = levels[measured.front()].data() + size_t{y} * width;
        for (size_t m = 1; m < measured.size(); ++m) {
            const uint8_t* own = levels[measured[m]].data() + size_t{y} * width;
            for (uint32_t x = 0; x < width && !differs[m]; ++x) {
                const uint8_t alpha = rgba[size_t{x} * 4 + 3];
                differs[m] = asked_hole(first[x], alpha) != asked_hole(own[x], alpha);
            }
        }
    }
    std::vector<size_t> alike;
    std::vector<size_t> others;
    for (size_t m = 0; m < measured.size(); ++m) {
        (differs[m] ? others : alike).push_back(measured[m]);
    }
    std::vector<std::vector<size_t>> groups{alike};
    if (!others.empty()) {
        for (auto& group : alike_levels(source, transparent, levels, others, width, height)) {
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

// The figures of the levels of one group, which leave out the same pixels.
void group_differences(const SourceRows& source, std::span<const std::span<const uint8_t>> levels,
                       const std::vector<size_t>& group, uint32_t width, uint32_t height,
                       const Palette& palette, std::vector<PictureDifference>& figures) {
    // One row of each: the source as shown, then the source, each level and the compared
    // bytes as the difference reads them.
    const size_t count = group.size();
    std::vector<uint8_t> rgba(size_t{width} * 4);
    std::vector<uint8_t> row(size_t{width} * (3 * (count + 1) + 1));
    std::vector<const uint8_t*> results(count);
    uint8_t* const source_rgb = row.data();
    uint8_t* const compared = row.data() + size_t{width} * 3 * (count + 1);
    for (size_t r = 0; r < count; ++r) {
        results[r] = source_rgb + size_t{width} * 3 * (r + 1);
    }
    const auto rows = [&](uint32_t y) {
        source(y, rgba.data());
        const uint8_t* first = levels[group.front()].data() + size_t{y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* px = &rgba[size_t{x} * 4];
            std::copy_n(px, 3, source_rgb + size_t{x} * 3);
            compared[x] = asked_hole(first[x], px[3]) ? 0 : 1;
        }
        for (size_t r = 0; r < count; ++r) {
            const uint8_t* indices = levels[group[r]].data() + size_t{y} * width;
            uint8_t* level_rgb = source_rgb + size_t{width} * 3 * (r + 1);
            for (uint32_t x = 0; x < width; ++x) {
                std::copy_n(&palette[indices[x] * 3u], 3, level_rgb + size_t{x} * 3);
            }
        }
        return SharedDifferenceRow{source_rgb, results.data(), compared};
    };
    const std::vector<PictureDifference> found = picture_differences(rows, count, width, height);
    for (size_t r = 0; r < count; ++r) {
        figures[group[r]] = found[r];
    }
}

}  // namespace

PictureDifference level_difference(const SourceRows& source, std::span<const uint8_t> level0,
                                   uint32_t width, uint32_t height, const Palette& palette) {
    const std::span<const uint8_t> levels[] = {level0};
    return level_differences(source, true, levels, width, height, palette).front();
}

std::vector<PictureDifference> level_differences(const SourceRows& source, bool transparent,
                                                 std::span<const std::span<const uint8_t>> levels,
                                                 uint32_t width, uint32_t height,
                                                 const Palette& palette) {
    std::vector<PictureDifference> figures(levels.size());
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels == 0) {
        return figures;
    }
    // A level the same as one before it (a mode that chose as another did, a WAL made in the
    // mode) has its figures.
    std::vector<size_t> measured;
    std::vector<std::optional<size_t>> same_as(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].size() < pixels) {
            continue;
        }
        const auto equal = [&](size_t m) {
            return std::equal(levels[i].begin(), levels[i].begin() + pixels, levels[m].begin());
        };
        const auto earlier = std::find_if(measured.begin(), measured.end(), equal);
        if (earlier != measured.end()) {
            same_as[i] = *earlier;
        } else {
            measured.push_back(i);
        }
    }
    if (measured.empty()) {
        return figures;
    }
    for (const auto& group : alike_levels(source, transparent, levels, measured, width, height)) {
        group_differences(source, levels, group, width, height, palette, figures);
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        if (same_as[i]) {
            figures[i] = figures[*same_as[i]];
        }
    }
    return figures;
}

uint64_t cutout_pixels(std::span<const uint8_t> level0) {
    return static_cast<uint64_t>(std::count(level0.begin(), level0.end(), kCutoutIndex));
}

}  // namespace walsmith
