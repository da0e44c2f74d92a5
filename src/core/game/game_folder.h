// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

namespace walsmith {

class MessageSink;

// What makes a folder a game folder to a program: a "textures" folder, or for one that also
// reads the game's archives (the export), a "textures" folder or a "pak0.pak".
enum class GameFolderSign { textures, textures_or_pak };

// The game folder: the folder argument as typed when one was given, otherwise the first
// of main, baseq2 and "." that has the sign. Gives nothing after printing the error when
// there is none.
std::optional<std::string> settle_rootpath(const std::optional<std::string>& folder_argument,
                                           MessageSink& sink,
                                           GameFolderSign sign = GameFolderSign::textures);

// True when the game folder is a Quake II one: its own name (the last folder of the path,
// or of the current folder for ".") is "baseq2", in any letter case.
bool is_quake2_folder(const std::string& rootpath);

// The game folder as a conversion sees it: texture names are taken below its textures
// folder, named as the walk names it, and nothing is written outside it.
struct GameFolder {
    std::string textures;   // "<game folder>/textures"
    std::string real_path;  // of the game folder; empty when unresolved, refusing every write
};

// The game folder at `rootpath`, resolved once for the whole run.
GameFolder locate_game_folder(const std::string& rootpath);

}  // namespace walsmith
