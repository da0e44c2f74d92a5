// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/ini_load.h"

#include "common/file_load.h"
#include "common/size_limit.h"

namespace walsmith {

// Loads a folder's textureinfo.ini under the common size limit and parses it, either for the
// caller or for a single lookup.
std::optional<IniFile> load_texture_ini(const std::string& folder) {
    int error_number = 0;
    const auto bytes = load_file(folder + "/textureinfo.ini", kSizeLimit, error_number);
    if (!bytes) {
        return std::nullopt;
    }
    return parse_ini(*bytes);
}

bool lookup_texture_info(const std::string& folder, const std::string& texture_name,
                         TextureInfo& info, bool& ini_found, MessageSink& sink) {
    const auto ini = load_texture_ini(folder);
    if (!ini) {
        // ini_found is left as it was, so the caller must start it at false.
        return false;
    }
    // Set before the lookup, so that false with ini_found true means the file has no matching
    // section.
    ini_found = true;
    return lookup_texture_info(*ini, folder, texture_name, info, sink);
}

}  // namespace walsmith
