// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace walsmith {

// How far a converted picture is from its source, as an eye sees it.
struct PictureDifference {
    uint64_t compared = 0;
    // The mean CIEDE2000 difference of the compared pixels' colours.
    double delta_e = 0.0;
    // The same after a Gaussian blur of sigma 1 pixel of both pictures, in linear light: what
    // is seen from a normal distance, where dithering's dots merge into the colour they mean.
    double blurred_delta_e = 0.0;
};

// `source` and `result` hold width x height 8-bit sRGB pixels (3 bytes each, rows in the same
// order), `compared` one byte per pixel, 0 for a pixel left out (a hole the texture asked
// for): it is not compared and takes no part in its neighbours' blur. The blur wraps around
// the edges, as a tiled texture does. With a span shorter than the picture, or no pixel
// compared, nothing is compared and the differences are 0.
PictureDifference picture_difference(std::span<const uint8_t> source,
                                     std::span<const uint8_t> result,
                                     std::span<const uint8_t> compared, uint32_t width,
                                     uint32_t height);

// Row y of the two pictures and of the compared bytes, for a caller that holds neither
// picture whole: `source` and `result` of width x 3 bytes, `compared` of width.
struct DifferenceRow {
    const uint8_t* source = nullptr;
    const uint8_t* result = nullptr;
    const uint8_t* compared = nullptr;
};
// Gives any row y below the height, in any order, each row's bytes read before the next call.
using DifferenceRows = std::function<DifferenceRow(uint32_t y)>;

// The same figures, the same bits, for pictures given a row at a time: the blur's window is
// all it holds of them.
PictureDifference picture_difference(const DifferenceRows& rows, uint32_t width, uint32_t height);

// Row y of a source and of pictures made from it that leave out the same pixels: `source`
// and each of `results` of width x 3 bytes, `compared` of width.
struct SharedDifferenceRow {
    const uint8_t* source = nullptr;
    const uint8_t* const* results = nullptr;
    const uint8_t* compared = nullptr;
};
// Gives any row y below the height, in any order, each row's bytes read before the next call.
using SharedDifferenceRows = std::function<SharedDifferenceRow(uint32_t y)>;

// The figures of each of `results` pictures against their source, the same bits as
// picture_difference of each alone, their source's share of the work done once: its blur
// across and down, the window's weights, and the pairs met before.
std::vector<PictureDifference> picture_differences(const SharedDifferenceRows& rows, size_t results,
                                                   uint32_t width, uint32_t height);

// The mean structural similarity (Wang, Bovik, Sheikh and Simoncelli, 2004: an 11 x 11
// Gaussian window of sigma 1.5, C1 = (0.01 * 255)^2, C2 = (0.03 * 255)^2) of the two
// pictures' luma Y' = 0.299 R' + 0.587 G' + 0.114 B', over the compared pixels: 1 for equal
// pictures. The same inputs as picture_difference; its windows wrap around the edges and
// weigh the compared pixels alone, and with nothing compared it is 1.
double luminance_ssim(std::span<const uint8_t> source, std::span<const uint8_t> result,
                      std::span<const uint8_t> compared, uint32_t width, uint32_t height);

}  // namespace walsmith
