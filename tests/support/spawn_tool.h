// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace walsmith {

// Starts the built walsmith binary in `working_folder` with `args` and returns at once;
// its output is thrown away. With a `file_size_limit` (bytes, 0 for none) the system ends
// the tool with SIGXFSZ at the very write that would take a file past the limit, which is
// a kill in the middle of writing that file (no core file is made). Gives the process id.
pid_t start_tool(const std::filesystem::path& working_folder, const std::vector<std::string>& args,
                 uint64_t file_size_limit = 0);

// Waits for a started tool: gives its exit status, or 128 + the signal that ended it.
int wait_tool(pid_t child);

// Kills a started tool with SIGKILL (if it is still running) and reaps it.
int kill_tool(pid_t child);

}  // namespace walsmith
