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
    bool overwrite = false;  // replace files of the output that differ from what it writes
};

// Exports the textures of `rootpath` and gives the exit status: 0 when the output holds a TGA
// of at least one texture (written, or kept as an earlier run left it) and every file was
// written or kept; kFilesNotWritten when some file could not be written; 1 otherwise.
int run_export(const ExportSettings& settings, const std::string& rootpath, MessageSink& sink);

}  // namespace walsmith
