// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "core/findings/finding.h"
#include "core/palette/palette_choice.h"
#include "core/source/source_kind.h"

namespace walsmith {

class MessageSink;

// The checker's exit statuses.
inline constexpr int kCheckClean = 0;      // no finding is an error
inline constexpr int kCheckErrors = 1;     // some finding is an error
inline constexpr int kCheckCannotRun = 2;  // a command-line or game-folder error

// What a check is asked to do, from the program's command line.
struct CheckRunSettings {
    bool json = false;           // one JSON document instead of lines
    SourceOptions sources = {};  // check as for a conversion with -png
    bool indexed = false;        // and with -indexed
    uint32_t scale = 1;          // and with -scale
    // Where the palette comes from, as in a conversion run.
    PaletteSource palette = PaletteSource::game_colormap;
    FindingFilter filter;  // what is reported
};

// Checks the textures tree of the game folder at `rootpath`, prints the report and gives the
// exit status (kCheckClean or kCheckErrors). The palette is chosen as a conversion chooses it,
// without its lines (standard output holds the report); when none is found, the findings that
// match colours are not made, and a note on standard error says so once where one of them
// would be reported.
int run_check(const CheckRunSettings& settings, const std::string& rootpath, MessageSink& sink);

}  // namespace walsmith
