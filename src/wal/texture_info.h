#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ini/ini_file.h"

class MessageSink;

// The surface numbers of a texture, in WAL header order.
struct TextureInfo {
    uint32_t flags = 0;
    uint32_t contents = 0;
    uint32_t value = 0;
};

// The parsed "<folder>/textureinfo.ini"; nothing when it cannot be opened.
std::optional<IniFile> load_texture_ini(const std::string& folder);

// Looks the texture up in a folder's parsed file: true when a section named after the
// texture's base name matched; its keys are applied to `info` in file order. Prints the
// matched and key lines, naming the file in `folder`.
bool lookup_texture_info(const IniFile& ini, const std::string& folder,
                         const std::string& texture_name, TextureInfo& info, MessageSink& sink);

// Looks the texture up in "<folder>/textureinfo.ini". True when a section named after
// the texture's base name matched; its keys are applied to `info` in file order.
// `ini_found` is set whenever the file could be opened. Prints the matched and key lines.
bool lookup_texture_info(const std::string& folder, const std::string& texture_name,
                         TextureInfo& info, bool& ini_found, MessageSink& sink);

// The sidecar path: the TGA path with its last "." and what follows replaced by
// ".wal_json" (appended when there is no ".").
std::string wal_json_path(const std::string& tga_path);

// Writes the sidecar; prints a warning when it cannot be written, never fails the caller.
void write_wal_json(const std::string& tga_path, const TextureInfo& info, MessageSink& sink);
