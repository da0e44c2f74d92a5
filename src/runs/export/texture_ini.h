// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "core/texture/texture_info.h"

namespace walsmith {

// The textureinfo.ini the export writes into each output folder, in the converter's format.

// One texture of a folder with its surface numbers and next frame.
struct IniTexture {
    std::string section;  // the name the converter looks the texture up under
    TextureInfo info;
};

// True when a header carries numbers the converter would otherwise leave 0, or a next frame.
inline bool has_surface_numbers(const TextureInfo& info) {
    return info.flags != 0 || info.contents != 0 || info.value != 0 || !info.animation.empty();
}

inline bool same_numbers(const TextureInfo& a, const TextureInfo& b) {
    return a.flags == b.flags && a.contents == b.contents && a.value == b.value &&
           a.animation == b.animation;
}

// True when "Animation=<name>" is read back by the converter as exactly `name`, which it
// then stores whole: at most 31 characters, no line end or NUL, no white space around it.
bool fits_ini_name(const std::string& name);

// True when "[name]" is read back by the converter as a section of exactly that name (no
// "]", line end or NUL in it, and not empty).
bool fits_ini_section(const std::string& name);

// The textures of one folder that the converter looks up under one section (names that
// share their first 31 characters, or the part of them after the last "/"), and the numbers
// the section gives them all: those most of them have, of equal shares the first's.
struct IniGroup {
    std::string section;
    TextureInfo info;
    std::vector<size_t> members;  // into the folder's textures, in their order
    bool numbers_differ = false;  // some member loses its own numbers
};

// The folder's textures by section, in the order of each section's first texture. Textures
// whose section cannot be written (fits_ini_section) are left out.
std::vector<IniGroup> group_ini_textures(const std::vector<IniTexture>& textures);

// The file's text: per group that carries numbers (or whose members differ) its "[section]"
// line and "Flags=", "Contents=" and "Value=" lines, and "Animation=" when it has a next
// frame, a blank line between sections; empty when no group needs a section.
std::string texture_ini_text(const std::vector<IniGroup>& groups);

}  // namespace walsmith
