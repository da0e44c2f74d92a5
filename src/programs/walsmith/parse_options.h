// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

#include "programs/walsmith/run_options.h"

namespace walsmith {

class MessageSink;

// First pass over the arguments, through the loop every program shares and the converter's
// option table: fills `options` and prints the parse-time messages. Gives an exit status when
// the run ends here (0 after help, 1 after an error).
std::optional<int> parse_options(int argc, const char* const* argv, const std::string& run_date,
                                 RunOptions& options, MessageSink& sink);

// Second pass: the position of the game-folder argument, if there is one.
std::optional<int> find_folder_argument(int argc, const char* const* argv);

}  // namespace walsmith
