// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

#include "core/findings/finding.h"

namespace walsmith {

class MessageSink;

// The checker's exit statuses.
inline constexpr int kCheckClean = 0;      // no finding is an error
inline constexpr int kCheckErrors = 1;     // some finding is an error
inline constexpr int kCheckCannotRun = 2;  // a command-line or game-folder error

// The checker's command line, filled once and read-only afterwards.
struct CheckOptions {
    bool json = false;
    bool png = false;      // check as for a conversion with -png
    bool indexed = false;  // and with -indexed
    FindingFilter filter;  // what is reported
    std::optional<std::string> folder_argument;
};

// Fills `options`. Gives an exit status when the run ends here (after help, or after an
// error with its message printed).
std::optional<int> parse_check_options(int argc, const char* const* argv, CheckOptions& options,
                                       MessageSink& sink);

}  // namespace walsmith
