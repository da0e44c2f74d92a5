// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "core/conversion/conversion_plan.h"
#include "core/conversion/conversion_settings.h"

namespace walsmith {

// The memory converting one source holds at most, as the first bytes of its file tell it
// before the rest is read (a TGA's header, a PNG's IHDR): the `file_bytes` to be read, the
// picture decoded from them, and what the conversion keeps for each pixel (its indices and
// levels, and the colours that dithering and perceptual matching keep besides; `settings`
// tell whether a colour-mapped TGA is read by its indices). On the
// generous side, for a run's memory budget: a header that claims more than its file holds
// makes its texture wait for others, nothing worse.
uint64_t conversion_memory(SourceFormat format, std::span<const uint8_t> head, uint64_t file_bytes,
                           const ConversionSettings& settings);

}  // namespace walsmith
