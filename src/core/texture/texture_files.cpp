// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/texture_files.h"

#include "common/text_format.h"

namespace walsmith {

bool has_tga_extension(const std::string& name) {
    return has_extension(name, ".tga");
}

bool has_wal_extension(const std::string& name) {
    return has_extension(name, ".wal");
}

std::string replace_extension(std::string path, const std::string& extension) {
    // The search starts from the end, so "e1u1/wall.old.tga" loses only ".tga".
    const auto dot = path.rfind('.');
    // Without this test a name with no "." would pass npos to erase, which throws
    // std::out_of_range. Here "wall" stays whole and becomes "wall.wal".
    if (dot != std::string::npos) {
        path.erase(dot);
    }
    return path + extension;
}

std::string wal_path(const std::string& source_path) {
    return replace_extension(source_path, ".wal");
}

std::string wal_json_path(const std::string& source_path) {
    return replace_extension(source_path, ".wal_json");
}

std::string tga_name(const std::string& wal_name) {
    return replace_extension(wal_name, ".tga");
}

}  // namespace walsmith
