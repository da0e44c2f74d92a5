// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/texture_name.h"

#include <algorithm>

#include "formats/wal/wal_header.h"

namespace walsmith {

namespace {
// The header's name field ends with a NUL.
constexpr size_t kStoredNameLimit = std::tuple_size_v<decltype(WalHeader::name)> - 1;
}  // namespace

std::string derive_texture_name(const std::string& tga_path, const std::string& textures_folder) {
    std::string name = tga_path;
    // The character after the prefix must be "/", or a folder "textures" would also match
    // "textures2/wall.tga". This runs before backslashes are converted, so the prefix is compared
    // exactly as both arguments spell it.
    if (!textures_folder.empty() && name.starts_with(textures_folder) &&
        name.size() > textures_folder.size() && name[textures_folder.size()] == '/') {
        name.erase(0, textures_folder.size() + 1);
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

std::string stored_texture_name(const std::string& name) {
    return name.substr(0, std::min(name.size(), kStoredNameLimit));
}

// The cut to the stored length comes before the search for the last slash, so folders use up part
// of the limit. With "e1u1/" and a 30-character base name, 26 characters of the base are left as
// the section.
std::string texture_section_name(const std::string& texture_name) {
    std::string copy = stored_texture_name(texture_name);
    std::replace(copy.begin(), copy.end(), '\\', '/');
    const auto slash = copy.rfind('/');
    return slash == std::string::npos ? copy : copy.substr(slash + 1);
}

}  // namespace walsmith
