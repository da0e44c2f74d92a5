#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// The binary under test: $WALSMITH_TEST_BINARY when set (e.g. a walsmith.exe), otherwise
// the one this build made.
std::string tool_binary();
// The program that runs the binary, from $WALSMITH_TEST_LAUNCHER (e.g. Wine's loader);
// empty when the binary runs by itself.
std::string tool_launcher();
