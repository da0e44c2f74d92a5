// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "core/source/source_kind.h"

namespace walsmith {

class MessageSink;

// What deleted mode removes beside each TGA.
struct DeleteTargets {
    bool wal = false;
    bool wal_json = false;
    SourceOptions sources = {};  // beside the sources of these kinds too (-png)
};

// Deleted mode: removes the outputs of every TGA below `<rootpath>/textures` (and of every
// PNG, with -png), in walk order, and ends with the conversion's summary lines. Gives the
// exit status.
int run_deleted(const DeleteTargets& targets, const std::string& rootpath,
                const std::string& run_date, MessageSink& sink);

// Removes the file named by `tga_path` with its extension replaced by `extension` and
// reports it under `label`; a missing file is passed over silently. A file that lands
// outside the game folder (real path `real_game`) is refused: false after the report.
bool delete_sidecar(const std::string& tga_path, const std::string& extension, const char* label,
                    const std::string& real_game, MessageSink& sink);

}  // namespace walsmith
