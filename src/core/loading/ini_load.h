// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

#include "core/texture/texture_info.h"
#include "formats/ini/ini_file.h"

namespace walsmith {

class MessageSink;

// The parsed "<folder>/textureinfo.ini"; nothing when it cannot be opened.
std::optional<IniFile> load_texture_ini(const std::string& folder);

// Looks the texture up in "<folder>/textureinfo.ini". True when a section named after
// the texture's base name matched; its keys are applied to `info` in file order.
// `ini_found` is set whenever the file could be opened. Prints the matched and key lines.
bool lookup_texture_info(const std::string& folder, const std::string& texture_name,
                         TextureInfo& info, bool& ini_found, MessageSink& sink);

}  // namespace walsmith
