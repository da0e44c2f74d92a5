// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// The inputs of bench/run's peak-memory cases, each a game folder below `root`:
//   pngs/    15 copies of a 64,653-byte PNG that declares 23170 x 23170 palette pixels over
//            64,565 bytes of 0xFF, which are no zlib stream
//   toolarge/ a 22 MB run-length TGA of 26755 x 26755 24-bit pixels, just past the size limit
//   alpha/   a 21 MB run-length TGA of 23170 x 23170 32-bit pixels, just within it, whose alpha
//            is half 128 and half 255
//   topleft/ the same stored top row first, for the repair
//   four/    four copies of it
//   bigpng/  a valid 16384 x 16384 RGBA PNG of 11 MB
// False when a file could not be written.
bool write_memory_inputs(const std::string& root);
