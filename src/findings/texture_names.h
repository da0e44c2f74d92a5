#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "findings/finding.h"

// Texture names as maps and WAL headers hold them. A map names a texture by its path below
// the game's textures folder without the extension, in a field of 32 bytes with the
// terminator, so at most 31 characters reach it.
inline constexpr size_t kTextureNameLimit = 31;

// The texture's whole name: `relative_path` (below textures/) with backslashes read as "/" and
// the extension removed.
std::string texture_path_name(std::string_view relative_path);

// The name the converter stores in the WAL header: the whole name cut to 31 characters.
// (The converter derives it in wal/texture_name.cpp from the full path; this is the same
// rule on the path below textures/.)
std::string texture_name_of(std::string_view relative_path);

// The findings on the name of one texture (its TGA, or a WAL without one): too long for a
// map, characters a Linux server or a map compiler may trip on, no subfolder.
void check_texture_name(const std::string& relative_path, const std::string& path,
                        std::vector<Finding>& findings);

// The stored names met so far in walk order, to find two textures that become one: the same
// stored name, or names that differ only in letter case (one texture on Windows).
class NameBook {
  public:
    // Records the texture and gives the finding when an earlier one has its name.
    std::optional<Finding> enter(const std::string& relative_path, const std::string& path);

  private:
    struct Holder {
        std::string name;
        std::string path;
    };
    std::map<std::string, Holder> by_folded_name_;
};
