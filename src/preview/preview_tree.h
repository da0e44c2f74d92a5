#pragma once

#include <string>
#include <vector>

#include "common/file_system.h"
#include "preview/texture_preview.h"

// What the recursive walk carries through every level.
struct PreviewWalk {
    PreviewRun& run;
    std::vector<PreviewRow> rows;
    FolderTrail trail;
};

// Adds a row for every TGA below `folder` in the conversion run's walk order, and one for
// every WAL that belongs to no TGA beside it, at the WAL's own place in that order.
// `relative` is the folder's path below the textures folder ("" for the top).
void preview_tree(const std::string& folder, const std::string& relative, PreviewWalk& walk);
