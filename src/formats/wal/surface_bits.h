// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace walsmith {

// The bits of a WAL header's flags and contents fields that Quake II knows: the surface
// flags LIGHT to SKIP, and the contents a texture can give a brush, SOLID to WATER. Kingpin
// defines more; in a Quake II folder they mean nothing, and -q2flags clears them.
inline constexpr uint32_t kQuake2SurfaceFlags = 0x3FF;
inline constexpr uint32_t kQuake2Contents = 0x3F;

// One named bit of a WAL header's flags or contents field.
struct BitName {
    uint32_t bit;
    const char* name;
};

// The set bits of `value`, lowest first, each by its name, or as a hexadecimal number
// ("0x400") when the table has none for it.
std::vector<std::string> name_bits(uint32_t value, std::span<const BitName> names);

// The Quake II surface flags (SURF_ bits) and content bits (CONTENTS_ bits) by name.
std::vector<std::string> surface_flag_names(uint32_t flags);
std::vector<std::string> content_names(uint32_t contents);

}  // namespace walsmith
