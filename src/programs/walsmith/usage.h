// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace walsmith {

class MessageSink;

// The help block: its lines about the command, a line per row of the option table (and one
// per further line of its text), how the game folder is found, and the date.
void print_usage(const std::string& program_name, const std::string& run_date, MessageSink& sink);

}  // namespace walsmith
