// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace walsmith {

// The texture's name: the TGA path below `textures_folder` (the game folder's textures
// folder, as the walk names it), backslashes read as "/", without its extension; a path
// outside that folder is taken whole. The name is given at full length.
std::string derive_texture_name(const std::string& tga_path, const std::string& textures_folder);

// The name as the header stores it: its first 31 characters.
std::string stored_texture_name(const std::string& name);

// The section a texture is looked up under: the part of its name (at most its first 31
// characters) after the last "/" or backslash.
std::string texture_section_name(const std::string& texture_name);

}  // namespace walsmith
