// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "common/job_count.h"
#include "core/palette/palette_choice.h"
#include "core/source/source_kind.h"
#include "runs/preview/level_modes.h"

namespace walsmith {

class MessageSink;

// What a preview is asked to do, from the program's command line.
struct PreviewRunSettings {
    PaletteSource palette = PaletteSource::game_colormap;
    std::string output;          // the output folder
    LevelModes compare;          // level 0 in these of the converter's modes beside each WAL
    SourceOptions sources = {};  // kinds besides TGA that are textures, as for a conversion (-png)
    bool indexed = false;        // indexed sources are read by their indices, as with -indexed
    bool progress = false;       // a line on standard error as each texture is done
    JobCount jobs;               // the textures are previewed on this many workers
};

// Writes the preview of `rootpath`'s textures tree and gives the exit status: 0 when
// the page and every picture were written, kFilesNotWritten when one could not be, 1 when
// the preview could not run (the folders, the palette).
int run_preview(const PreviewRunSettings& settings, const std::string& rootpath, MessageSink& sink);

}  // namespace walsmith
