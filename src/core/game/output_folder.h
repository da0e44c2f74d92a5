// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace walsmith {

class MessageSink;

// True when `inner` is `outer` or lies below it; both absolute and without "." or "..".
bool path_inside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// The programs that write an output folder (preview, export) write nothing else, and never
// into the game they read: the folder must not be the game folder or lie inside it (links
// followed). Prints the refusal and gives false otherwise.
bool output_outside_game(const std::string& output, const std::string& rootpath, MessageSink& sink);

// Creates the output folder and any missing parents; prints the reason and gives false
// when that fails or something other than a folder is in the way.
bool create_output_folder(const std::string& output, MessageSink& sink);

}  // namespace walsmith
