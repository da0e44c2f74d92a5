// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "core/source/source_kind.h"

namespace walsmith {

// The memory converting one source holds at most, as the first bytes of its file tell it
// before the rest is read (its kind's head: a TGA's header, a PNG's IHDR): the `file_bytes` to be
// read, the picture decoded from them, and what the conversion keeps for each pixel (its indices
// and levels, and the colours that dithering and perceptual matching keep besides), a colour-mapped
// TGA read by its indices with `indexed`. On the generous side, for a run's memory budget: a header
// that claims more than its file holds makes its texture wait for others, nothing worse. A preview,
// which holds less of each picture, takes it too.
uint64_t conversion_memory(const SourceKind& kind, std::span<const uint8_t> head,
                           uint64_t file_bytes, bool indexed);

}  // namespace walsmith
