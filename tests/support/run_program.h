// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace walsmith {

struct ProgramResult {
    int status = -1;
    bool timed_out = false;
    std::string out;
    std::string err;
};

// Runs `binary` with `args` in `working_folder` with its streams captured, in a process
// group of its own. A run still going after `limit` is ended with its whole group and
// marked timed out; helpers the program leaves behind are ended when it exits.
ProgramResult run_program(const std::string& binary, const std::vector<std::string>& args,
                          const std::filesystem::path& working_folder, std::chrono::seconds limit);

}  // namespace walsmith
