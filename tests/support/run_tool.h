#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built walsmith binary in `working_folder` with `args` and captures its streams.
// `setup` runs in the child before exec, e.g. to lower a resource limit.
ToolResult run_tool(const std::filesystem::path& working_folder,
                    const std::vector<std::string>& args, void (*setup)() = nullptr);

// The path of the built binary.
std::string tool_binary();
