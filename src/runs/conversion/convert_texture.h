// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/conversion/conversion_settings.h"
#include "core/game/game_folder.h"
#include "core/palette/nearest_color.h"
#include "core/perceptual/perceptual_matcher.h"
#include "core/source/source_image.h"
#include "formats/ini/ini_file.h"

namespace walsmith {

class MessageSink;

// A folder's textureinfo.ini, read once for all its textures.
struct FolderIni {
    std::string folder;
    std::optional<IniFile> ini;  // nothing when the folder has none (or it cannot be opened)
};

// The folder's textureinfo.ini, or none when the settings skip it.
FolderIni read_folder_ini(const std::string& folder, const ConversionSettings& settings);

// What every texture of one conversion run shares.
struct ConversionRun {
    const ConversionSettings& settings;
    const ColorMatcher& matcher;
    MessageSink& sink;
    const GameFolder& game;
    bool ini_found = false;  // some textureinfo.ini could be opened during the run
    // The perceptual matcher of a run that may match by it (-perceptual), built once.
    const PerceptualMatcher* perceptual = nullptr;
};

// Turns one TGA, loaded (its bytes handed over, and let go as soon as the pixels are
// matched) and passed by the conversion gate, into a WAL at `wal_path`, with the surface
// numbers of its folder's `ini`; a colour-mapped one only with -indexed, by its indices.
// True when the WAL was written.
bool convert_texture(const std::string& tga_path, std::vector<uint8_t> file_bytes,
                     const std::string& wal_path, const FolderIni& ini, ConversionRun& run);

// The same for the TGA file at `tga_path`, loaded for the purpose, its folder's ini read too.
bool convert_texture(const std::string& tga_path, const std::string& wal_path, ConversionRun& run);

// The same for a PNG file (-png), loaded (its bytes handed over, and let go once decoded); a
// file the decoder refuses gets one message naming it and the reason.
bool convert_png_texture(const std::string& png_path, std::vector<uint8_t> file_bytes,
                         const std::string& wal_path, const FolderIni& ini, ConversionRun& run);

// What every source comes to once read: its picture, named `source_path` in the messages,
// becomes the WAL at `wal_path` by the run's rules (alpha, size, ini, colours, sidecar). The
// picture is let go as soon as its pixels are matched.
bool convert_image(const std::string& source_path, SourceImage image, const std::string& wal_path,
                   const FolderIni& ini, ConversionRun& run);

}  // namespace walsmith
