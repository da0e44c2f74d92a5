// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

#include "programs/walsmith/run_options.h"

namespace walsmith {

class MessageSink;

// First pass over the arguments: fills `options` and prints the parse-time messages.
// Gives an exit status when the run ends here (0 after help, 1 after an error).
std::optional<int> parse_options(int argc, const char* const* argv, const std::string& run_date,
                                 RunOptions& options, MessageSink& sink);

// Second pass: the position of the game-folder argument, if there is one.
std::optional<int> find_folder_argument(int argc, const char* const* argv);

// The help block.
void print_usage(const std::string& program_name, const std::string& run_date, MessageSink& sink);

// Checks the option combinations; gives exit status 1 after one message when refused.
std::optional<int> validate_options(const RunOptions& options, MessageSink& sink);

}  // namespace walsmith
