// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/game/game_folder.h"
#include "programs/command_line/command_line.h"

namespace walsmith {

class MessageSink;

// The command line of the programs beside the converter that write an output folder
// (preview, export): a palette option, "-o DIR", at most one game folder, "-h"/"--help",
// "--version", and switches of each program's own.
struct ProgramOptions {
    bool q2palette = false;
    bool kppalette = false;
    std::string output;  // the program's default until "-o" names one
    std::optional<std::string> folder_argument;
};

// Fills `options` and takes the program's own options, `own` (its switches, made by
// switch_option). Gives an exit status when the run ends here
// (0 after the help or the version, 1 after an error, with its message printed).
std::optional<int> parse_program_options(int argc, const char* const* argv,
                                         const ProgramCommand& command,
                                         std::vector<ProgramOption> own, ProgramOptions& options,
                                         MessageSink& sink);

// The refusal of both built-in palettes at once, as the converter words it. False after
// printing it.
bool one_palette_option(const ProgramOptions& options, MessageSink& sink);

// The game folder the options name or that is found (settle_rootpath, by `sign`), once at most
// one palette option is seen to be given; nothing after the error.
std::optional<std::string> companion_game_folder(const ProgramOptions& options, GameFolderSign sign,
                                                 MessageSink& sink);

}  // namespace walsmith
