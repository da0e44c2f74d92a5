// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/command_line/program_options.h"

#include <utility>

#include "common/message_sink.h"
#include "core/palette/palette_choice.h"

namespace walsmith {

// Parses the command line that the companion programs share and settles the game folder from it. A
// program hands over its own rows, the palette and output rows are added behind them, and the
// parse fills the caller's options. companion_game_folder reads those options, so it has to come
// after a parse that gave no exit status.
std::optional<int> parse_program_options(int argc, const char* const* argv,
                                         const ProgramCommand& command,
                                         std::vector<ProgramOption> own, ProgramOptions& options,
                                         MessageSink& sink) {
    // Set before the parse, so that "-o" overwrites it and a run without "-o" keeps it.
    options.output = command.default_output;
    std::vector<ProgramOption> rows = std::move(own);
    rows.push_back(switch_option("-q2palette", options.q2palette));
    rows.push_back(switch_option("-kppalette", options.kppalette));
    rows.push_back(value_option("-o", "an output folder", [&](const char* value) {
        options.output = value;
        return std::optional<int>();
    }));
    return parse_program_arguments(argc, argv, command, rows, options.folder_argument, 1, sink);
}

bool one_palette_option(const ProgramOptions& options, MessageSink& sink) {
    if (options.q2palette && options.kppalette) {
        sink.err(kPaletteClashText);
        return false;
    }
    return true;
}

std::optional<std::string> companion_game_folder(const ProgramOptions& options, GameFolderSign sign,
                                                 MessageSink& sink) {
    // The folder is settled first: when that fails, the palette clash goes unreported.
    auto rootpath = settle_rootpath(options.folder_argument, sink, sign);
    if (!rootpath || !one_palette_option(options, sink)) {
        return std::nullopt;
    }
    return rootpath;
}

}  // namespace walsmith
