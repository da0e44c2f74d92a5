// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

namespace walsmith {

// The bound on everything the tool holds in memory: WAL offsets are 32-bit, so no image, pixel
// buffer or loaded file reaches 2^31 bytes (or pixels); larger ones are refused before any
// allocation.
inline constexpr uint64_t kSizeLimit = uint64_t{1} << 31;

}  // namespace walsmith
