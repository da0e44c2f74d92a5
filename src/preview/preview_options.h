// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>

#include "game/program_options.h"

namespace walsmith {

class MessageSink;

// The preview's command line, filled once and read-only afterwards: the options every
// program beside the converter shares, and nothing else.
using PreviewOptions = ProgramOptions;

// Fills `options`. Gives an exit status when the run ends here (0 after help, 1 after an
// error, with its message printed).
std::optional<int> parse_preview_options(int argc, const char* const* argv, PreviewOptions& options,
                                         MessageSink& sink);

}  // namespace walsmith
