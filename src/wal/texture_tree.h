#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "common/file_system.h"
#include "wal/convert_texture.h"

// What a conversion run counts, one per TGA file.
struct ConvertCounters {
    int32_t converted = 0;
    int32_t skipped_existing = 0;
    int32_t failed = 0;
};

// What the walk carries through every level. `run.sink` receives every message and
// `run.ini_found` the combined flag. With several workers the textures convert in
// parallel, while messages, counters and files come out exactly as a one-worker walk's.
struct TextureWalk {
    ConversionRun& run;
    ConvertCounters counters;
    FolderTrail trail;
    unsigned workers = 1;
    // Each stored texture name with the first TGA converted under it, in walk order.
    std::unordered_map<std::string, std::string> stored_names;
};

// The WAL beside a TGA: the entry path with its extension replaced by ".wal".
std::string wal_path(const std::string& tga_path);

// Converts every TGA below `folder` in walk order, or in deleted mode removes their outputs.
void convert_tree(const std::string& folder, TextureWalk& walk);

// Removes the file named by `tga_path` with its extension replaced by `extension` and
// reports it under `label`; a missing file is passed over silently. A file that lands
// outside the game folder (real path `real_game`) is refused: false after the report.
bool delete_sidecar(const std::string& tga_path, const std::string& extension, const char* label,
                    const std::string& real_game, MessageSink& sink);
