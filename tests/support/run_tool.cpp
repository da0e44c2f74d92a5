// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/run_tool.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/child_process.h"
#include "support/game_folder.h"
#include "support/platform_expectations.h"

namespace walsmith {

namespace {

// Runs a program under test to its end and hands back its exit status and both output streams.
// run_tool passes a fixed name to run_named_tool, which looks up the path and calls run_binary,
// where the child is started and waited for. The environment is read afresh at each call, through
// a helper that makes an unset variable and an empty one the same.
std::string from_environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

// With the folder variable unset the suffix is not applied: a WALSMITH_BINARY of /b/walsmith and
// the name walsmith-export give /b/walsmith-export.
std::string program_binary(const std::string& name) {
    const std::string folder = from_environment("WALSMITH_TEST_BINARY_DIR");
    // Absolute, since the tool runs in another working folder.
    const std::filesystem::path path =
        folder.empty() ? std::filesystem::path(WALSMITH_BINARY).parent_path() / name
                       : std::filesystem::absolute(folder) /
                             (name + from_environment("WALSMITH_TEST_BINARY_SUFFIX"));
    return std::filesystem::exists(path) ? path.string() : std::string();
}

std::string tool_binary() {
    return program_binary("walsmith");
}

std::string tool_launcher() {
    return from_environment("WALSMITH_TEST_LAUNCHER");
}

ToolResult run_tool(const std::filesystem::path& working_folder,
                    const std::vector<std::string>& args, void (*setup)()) {
    return run_named_tool("walsmith", working_folder, args, setup);
}

ToolResult run_named_tool(const std::string& name, const std::filesystem::path& working_folder,
                          const std::vector<std::string>& args, void (*setup)()) {
    return run_binary(program_binary(name), working_folder, args, setup);
}

ToolResult run_binary(const std::string& binary, const std::filesystem::path& working_folder,
                      const std::vector<std::string>& args, void (*setup)()) {
    // Capture through files rather than pipes: no risk of a full pipe blocking the child.
    TempFolder capture;
    ChildLaunch launch;
    // A launcher takes argv[0] and the binary becomes its first argument.
    if (const std::string launcher = tool_launcher(); !launcher.empty()) {
        launch.argv.push_back(launcher);
    }
    launch.argv.push_back(binary);
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.working_folder = working_folder;
    launch.out_path = (capture.path() / "out").string();
    launch.err_path = (capture.path() / "err").string();
    if (setup != nullptr) {
        launch.setup = setup;
    }
    ToolResult result;
    const pid_t child = start_child(launch);
    int status = 0;
    // The test for child > 0 comes first because waitpid(-1, ...) would wait for any child of this
    // process. When the child could not be started or reaped, the status stays -1 and the streams
    // are still read.
    if (child > 0 && waitpid(child, &status, 0) == child) {
        result.status = exit_status(status);
    }
    result.out = console_text(read_text(launch.out_path));
    result.err = console_text(read_text(launch.err_path));
    return result;
}

}  // namespace walsmith
