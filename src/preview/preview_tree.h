// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "common/file_system.h"
#include "preview/texture_preview.h"

namespace walsmith {

// What the walk gathers.
struct PreviewWalk {
    PreviewRun& run;
    std::vector<PreviewRow> rows;
};

// Adds a row for every TGA below `textures` in the conversion run's walk order, and one for
// every WAL that belongs to no TGA beside it, at the WAL's own place in that order.
void preview_tree(const std::string& textures, PreviewWalk& walk);

}  // namespace walsmith
