// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>

#include "programs/command_line/program_options.h"

namespace walsmith {

class MessageSink;

// The export's command line, filled once and read-only afterwards.
struct ExportOptions {
    ProgramOptions program;  // palette, -o, game folder
    bool opaque255 = false;
    bool wal_json = false;
    bool overwrite = false;
};

// Fills `options`. Gives an exit status when the run ends here (0 after help, 1 after an
// error, with its message printed).
std::optional<int> parse_export_options(int argc, const char* const* argv, ExportOptions& options,
                                        MessageSink& sink);

}  // namespace walsmith
