// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

namespace walsmith {

// The bits of a WAL header's flags and contents fields that Quake II knows: the surface
// flags LIGHT to SKIP, and the contents a texture can give a brush, SOLID to WATER. Kingpin
// defines more; in a Quake II folder they mean nothing, and -q2flags clears them.
inline constexpr uint32_t kQuake2SurfaceFlags = 0x3FF;
inline constexpr uint32_t kQuake2Contents = 0x3F;

}  // namespace walsmith
