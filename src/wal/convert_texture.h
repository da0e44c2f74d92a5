#pragma once

#include <string>

#include "cli/run_options.h"
#include "palette/nearest_color.h"

class MessageSink;

// The game folder as a conversion sees it: texture names are taken below its textures
// folder, named as the walk names it, and nothing is written outside it.
struct GameFolder {
    std::string textures;   // "<game folder>/textures"
    std::string real_path;  // of the game folder; empty when unresolved, refusing every write
};

// The game folder at `rootpath`, resolved once for the whole run.
GameFolder locate_game_folder(const std::string& rootpath);

// What every texture of one conversion run shares.
struct ConversionRun {
    const RunOptions& options;
    const ColorMatcher& matcher;
    MessageSink& sink;
    const GameFolder& game;
    bool ini_found = false;  // some textureinfo.ini could be opened during the run
};

// Turns one validated TGA into a WAL at `wal_path`. True when the WAL was written.
bool convert_texture(const std::string& tga_path, const std::string& wal_path, ConversionRun& run);
