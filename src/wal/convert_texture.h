#pragma once

#include <string>

#include "cli/run_options.h"
#include "palette/nearest_color.h"

class MessageSink;

// What every texture of one conversion run shares.
struct ConversionRun {
    const RunOptions& options;
    const ColorMatcher& matcher;
    MessageSink& sink;
    bool ini_found = false;  // some textureinfo.ini could be opened during the run
};

// Turns one validated TGA into a WAL at `wal_path`. True when the WAL was written.
bool convert_texture(const std::string& tga_path, const std::string& wal_path, ConversionRun& run);
