// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace walsmith {

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the walsmith binary in `working_folder` with `args` and captures its streams, their
// line ends made "\n" (console_text). `setup` runs in the child before exec, e.g. to lower
// a resource limit.
ToolResult run_tool(const std::filesystem::path& working_folder,
                    const std::vector<std::string>& args, void (*setup)() = nullptr);

// The same for the program called `name` ("walsmith-export", ...).
ToolResult run_named_tool(const std::string& name, const std::filesystem::path& working_folder,
                          const std::vector<std::string>& args, void (*setup)() = nullptr);

// The same for the program at `binary`, started by the launcher (if any) like the others.
ToolResult run_binary(const std::string& binary, const std::filesystem::path& working_folder,
                      const std::vector<std::string>& args, void (*setup)() = nullptr);

// The program under test called `name`: in $WALSMITH_TEST_BINARY_DIR with the ending
// $WALSMITH_TEST_BINARY_SUFFIX (".exe" for a Windows build) when that is set, otherwise the
// one this build made. Empty when the folder has no such program (not built there).
std::string program_binary(const std::string& name);

// The converter under test.
std::string tool_binary();
// The program that runs the binary, from $WALSMITH_TEST_LAUNCHER (e.g. Wine's loader);
// empty when the binary runs by itself.
std::string tool_launcher();

}  // namespace walsmith
