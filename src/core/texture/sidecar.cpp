// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/sidecar.h"

#include "common/json_text.h"
#include "common/text_format.h"
#include "core/texture/texture_name.h"

namespace walsmith {

// The next frame as the header stores it, under the key the map compilers read.
std::string wal_json_text(const TextureInfo& info) {
    std::string text = format_text("{\n  \"flags\": %u,\n  \"contents\": %u,\n  \"value\": %u",
                                   info.flags, info.contents, info.value);
    if (!info.animation.empty()) {
        text += ",\n  \"animation\": " + json_string(stored_texture_name(info.animation));
    }
    return text + "\n}\n";
}

}  // namespace walsmith
