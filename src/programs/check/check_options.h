// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

#include "core/findings/finding.h"
#include "runs/check/check_run.h"

namespace walsmith {

class MessageSink;

// The checker's command line, filled once and read-only afterwards.
struct CheckOptions {
    CheckRunSettings run;
    bool q2palette = false;
    bool kppalette = false;
    std::optional<std::string> folder_argument;
};

// Fills `options`. Gives an exit status when the run ends here (after help, or after an
// error with its message printed).
std::optional<int> parse_check_options(int argc, const char* const* argv, CheckOptions& options,
                                       MessageSink& sink);

}  // namespace walsmith
