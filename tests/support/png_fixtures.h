// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/png/png_file.h"
#include "support/png_builder.h"

namespace walsmith {

// The table of small PNG files that the decoder's tests and its comparison with libspng run
// over: each colour type and depth, plain and interlaced, with and without tRNS, and files
// damaged in each way the decoder refuses.
struct PngFixture {
    std::string name;
    std::vector<uint8_t> bytes;
    PngFault fault = PngFault::none;    // what decode_png must give
    std::optional<PngPicture> picture;  // for a file that decodes: what it holds
    // Why libspng does not agree with the decoder on this file (nullptr: it must agree).
    const char* libspng_differs = nullptr;
};

std::vector<PngFixture> png_fixtures();

// Where libspng 0.7 reads otherwise, by a choice of the decoder's: each file it decodes and
// the decoder refuses is one of these.
inline constexpr const char* kAfterImageData =
    "libspng stops reading once it has the image's bytes: the rest of the last IDAT chunk (its "
    "CRC too), the chunks after it, and a file cut short there go unseen";
inline constexpr const char* kStreamEnd =
    "libspng stops inflating once it has the image's bytes: it does not check that the stream "
    "ends there (nor its Adler-32 then), nor what follows it";
inline constexpr const char* kDropsTransparency =
    "libspng drops a tRNS chunk it cannot use, and the pixels lose their transparency without "
    "a word; the decoder refuses the file";
inline constexpr const char* kChunkTypeLetters =
    "libspng skips an ancillary chunk whatever the bytes of its type; the decoder (as libpng) "
    "takes a type that is not four letters for a damaged chunk layer";
inline constexpr const char* kSecondPalette =
    "libspng takes the second of two PLTE chunks without a word; the decoder refuses a file "
    "whose colours are in doubt";

// The valid files, small but with every kind of chunk, whose truncations and bit flips the
// sweeps decode.
std::vector<PngFixture> png_sweep_sources();

}  // namespace walsmith
