// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace walsmith {

// `tga` (a file without ID field or colour map) with a 3-byte ID field and a colour map of
// four 24-bit entries put before its pixel data, as some paint programs write into
// true-colour files. Every added byte is 0x83: a reader that took the pixels from the end of
// the ID field would see grey 131 pixels, or a run-length packet of four.
std::vector<uint8_t> with_unused_colormap(const std::vector<uint8_t>& tga);

}  // namespace walsmith
