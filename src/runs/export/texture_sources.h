// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/loading/pak_archive.h"

namespace walsmith {

class MessageSink;

// Where the WAL textures of a game folder are, as an engine finds them: loose files under
// textures/ and "textures/...wal" entries of pak0.pak, pak1.pak, ... A loose file wins over
// an archive entry of the same path, a later archive over an earlier one.

// One texture's bytes: a loose file or an archive entry (whose extent is not checked yet).
struct TextureSource {
    std::string name;        // "textures/e1u1/wall.wal": below the game folder, as found
    std::string loose_path;  // a loose file's path; empty for an archive entry
    size_t pak = 0;          // an archive entry: its archive in GameTextures::paks
    PakEntry entry;
};

struct SourcePak {
    std::string name;  // as listed in the game folder: "pak0.pak"
    OpenPak pak;
};

struct GameTextures {
    std::vector<SourcePak> paks;
    // By the TGA each gives, below the output folder: "textures/e1u1/wall.tga".
    std::map<std::string, TextureSource> textures;
    int damaged = 0;  // archives and entries refused (and reported) on the way
};

// The archives an engine loads from the game folder, "pak<N>.pak" (letters in any case, N
// without leading zeros), in number order.
std::vector<std::string> pak_names(const std::vector<std::string>& listing);

// True when an archive entry name stays below the textures folder: no empty, "." or ".."
// part between its slashes or backslashes.
bool safe_entry_name(const std::string& name);

// Finds every texture of the game folder. Damaged archives, and entries whose name would
// lead out of the output folder, are reported on standard error and counted.
GameTextures find_game_textures(const std::string& rootpath, MessageSink& sink);

}  // namespace walsmith
