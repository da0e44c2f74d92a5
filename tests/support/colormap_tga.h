// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "support/tga_builder.h"

namespace walsmith {

// An 8-bit colour-mapped image: each entry is given as its raw bytes (entry_bits / 8 of
// them), followed by one index byte per pixel in file order.
TgaImage colormap_tga(uint16_t width, uint16_t height, uint8_t entry_bits,
                      const std::vector<std::vector<uint8_t>>& entries,
                      const std::vector<uint8_t>& indices, uint8_t descriptor = 0);

// The exact bytes a repaired image must have: an uncompressed 24-bit header with the
// top-left and right-to-left bits cleared from `descriptor`, then `bgr` (3 bytes per pixel,
// bottom row first, leftmost pixel first).
std::vector<uint8_t> repaired_tga_bytes(uint16_t width, uint16_t height,
                                        const std::vector<uint8_t>& bgr, uint8_t descriptor = 0);

// The same for a repaired image that keeps its alpha: a 32-bit header whose descriptor
// says 8 alpha bits, then `bgra` (4 bytes per pixel).
std::vector<uint8_t> repaired_rgba_tga_bytes(uint16_t width, uint16_t height,
                                             const std::vector<uint8_t>& bgra,
                                             uint8_t descriptor = 0);

}  // namespace walsmith
