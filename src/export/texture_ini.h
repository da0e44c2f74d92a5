// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "wal/texture_info.h"

namespace walsmith {

// The textureinfo.ini the export writes into each output folder, in the converter's format.

// One texture of a folder with its surface numbers.
struct IniTexture {
    std::string section;  // the name the converter looks the texture up under
    TextureInfo info;
};

// True when a header carries numbers the converter would otherwise leave 0.
inline bool has_surface_numbers(const TextureInfo& info) {
    return info.flags != 0 || info.contents != 0 || info.value != 0;
}

// True when "[name]" is read back by the converter as a section of exactly that name (no
// "]", line end or NUL in it, and not empty).
bool fits_ini_section(const std::string& name);

// The file's text: per texture its "[section]" line and "Flags=", "Contents=" and "Value="
// lines, a blank line between textures.
std::string texture_ini_text(const std::vector<IniTexture>& textures);

}  // namespace walsmith
