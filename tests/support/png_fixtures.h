// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "png/png_file.h"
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

// The valid files, small but with every kind of chunk, whose truncations and bit flips the
// sweeps decode.
std::vector<PngFixture> png_sweep_sources();

}  // namespace walsmith
