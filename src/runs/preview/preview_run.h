// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

#include "common/job_count.h"
#include "core/palette/palette_choice.h"
#include "core/source/source_kind.h"
#include "runs/preview/level_modes.h"
#include "runs/preview/preview_page.h"
#include "runs/preview/preview_tree.h"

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

// The page of a preview, as written into the output folder.
struct PreviewPage {
    std::string path;  // index.html's
    PageKind kind = PageKind::plain;
    LevelModes modes;
};

// What a preview that stays on after writing its page (-watch) adds: it is told before the
// tree is walked, the files of its own it lists are counted among those written, and it is
// handed the run's state once the page, the list of files and the closing line are written,
// its result being the exit status.
struct PreviewFollowUp {
    std::function<void(const std::string& textures)> before_walk;
    std::vector<std::string> own_files;
    std::function<int(const PreviewSettings& settings, const PreviewPage& page, PreviewRows& rows,
                      int status)>
        after;
};

// Writes the preview of `rootpath`'s textures tree and gives the exit status: 0 when
// the page and every picture were written, kFilesNotWritten when one could not be, 1 when
// the preview could not run (the folders, the palette).
int run_preview(const PreviewRunSettings& settings, const std::string& rootpath, MessageSink& sink,
                const PreviewFollowUp& follow_up = {});

// Writes `page` at `path` whole or not at all; false after saying why.
bool write_page(const std::string& path, const std::string& page, MessageSink& sink);

}  // namespace walsmith
