// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/findings/finding.h"

namespace walsmith {

// Texture names as maps and WAL headers hold them: the converter's name (derive_texture_name,
// the path below the textures folder without its extension), which a map names in a field of
// 32 bytes with the terminator, so that only the stored name (stored_texture_name, its first
// 31 characters) reaches it.

// The findings on the name of one texture (its TGA, or a WAL without one) at `path`, which
// lies at `relative_path` below the textures folder: too long for a map, characters a Linux
// server or a map compiler may trip on, no subfolder.
void check_texture_name(const std::string& name, const std::string& relative_path,
                        const std::string& path, std::vector<Finding>& findings);

// The stored names met so far in walk order, to find two textures that become one: the same
// stored name, or names that differ only in letter case (one texture on Windows).
class NameBook {
  public:
    // Records the texture named `name` at `path`, and gives the finding when an earlier one
    // has its stored name.
    std::optional<Finding> enter(const std::string& name, const std::string& path);

  private:
    struct Holder {
        std::string name;
        std::string path;
    };
    std::map<std::string, Holder> by_folded_name_;
};

}  // namespace walsmith
