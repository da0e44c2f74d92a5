#pragma once

#include <cstdint>
#include <string>

#include "common/file_system.h"
#include "wal/convert_texture.h"

// What a conversion run counts, one per TGA file.
struct ConvertCounters {
    int32_t converted = 0;
    int32_t skipped_existing = 0;
    int32_t failed = 0;
};

// What the recursive walk carries through every level.
struct TextureWalk {
    ConversionRun& run;
    ConvertCounters counters;
    FolderTrail trail;
};

// The WAL beside a TGA: the entry path with its extension replaced by ".wal".
std::string wal_path(const std::string& tga_path);

// Converts every TGA below `folder`, or in deleted mode removes their outputs.
void convert_tree(const std::string& folder, TextureWalk& walk);

// Removes the file named by `tga_path` with its extension replaced by `extension` and
// reports it under `label`; a missing file is passed over silently.
void delete_sidecar(const std::string& tga_path, const std::string& extension, const char* label,
                    MessageSink& sink);
