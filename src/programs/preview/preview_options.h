// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>

#include "core/source/source_kind.h"
#include "programs/command_line/program_options.h"
#include "runs/preview/level_modes.h"

namespace walsmith {

class MessageSink;

// The preview's command line, filled once and read-only afterwards.
struct PreviewOptions {
    ProgramOptions program;      // palette, -o, game folder
    bool compare = false;        // level 0 in the converter's modes beside each WAL
    SourceOptions sources = {};  // PNG sources too, as for a conversion with -png
    bool indexed = false;        // indexed sources by their indices, as with -indexed
    LevelModes modes = {};       // those of -modes, in the order of kLevelModes
    bool watch = false;          // then rows rewritten as their files change, until Ctrl+C
};

// Fills `options`. Gives an exit status when the run ends here (0 after help, 1 after an
// error, with its message printed).
std::optional<int> parse_preview_options(int argc, const char* const* argv, PreviewOptions& options,
                                         MessageSink& sink);

// The modes the page shows beside each WAL: those -modes names, else with -compare every mode,
// else none.
LevelModes compared_modes(const PreviewOptions& options);

}  // namespace walsmith
