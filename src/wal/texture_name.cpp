/*
 * Derives a texture name from a TGA path: at most 255 bytes are read, backslashes become slashes,
 * the extension goes, and up to 31 bytes are kept.
 */
#include "wal/wal_texture.h"

#include <algorithm>

namespace {
constexpr size_t kPathPieceLimit = 255;
constexpr size_t kNameLimit = 31;
constexpr std::string_view kTexturesFolder = "textures/";
}  // namespace

std::string derive_texture_name(const std::string& tga_path) {
    std::string copy = tga_path.substr(0, std::min(tga_path.size(), kPathPieceLimit));
    std::replace(copy.begin(), copy.end(), '\\', '/');
    const auto dot = copy.rfind('.');
    if (dot != std::string::npos) {
        copy.resize(dot);
    }
    // The first match counts: "q/textures/e1/wall.tga" gives "e1/wall"; without one the whole path
    // stays.
    const auto textures = copy.find(kTexturesFolder);
    std::string name =
        textures == std::string::npos ? copy : copy.substr(textures + kTexturesFolder.size());
    if (name.size() > kNameLimit) {
        name.resize(kNameLimit);
    }
    return name;
}
