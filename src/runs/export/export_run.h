// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "core/palette/palette_choice.h"

namespace walsmith {

class MessageSink;

// What an export is asked to do, from the program's command line.
struct ExportSettings {
    PaletteSource palette = PaletteSource::game_colormap;
    std::string output;      // the output game folder
    bool opaque255 = false;  // index 255 as its palette colour, without alpha
    bool wal_json = false;   // a sidecar beside each TGA with numbers or a next frame
};

// Exports the textures of `rootpath` and gives the exit status: 0 when at least one texture
// was exported and every file was written, 1 otherwise.
int run_export(const ExportSettings& settings, const std::string& rootpath, MessageSink& sink);

}  // namespace walsmith
