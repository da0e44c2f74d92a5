#include "support/run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/game_folder.h"
#include "support/platform_expectations.h"

namespace {

std::string from_environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string tool_binary() {
    const std::string chosen = from_environment("WALSMITH_TEST_BINARY");
    // Absolute, since the tool runs in another working folder.
    return chosen.empty() ? WALSMITH_BINARY : std::filesystem::absolute(chosen).string();
}

std::string tool_launcher() {
    return from_environment("WALSMITH_TEST_LAUNCHER");
}

ToolResult run_tool(const std::filesystem::path& working_folder,
                    const std::vector<std::string>& args, void (*setup)()) {
    // Capture through files rather than pipes: no risk of a full pipe blocking the child.
    TempFolder capture;
    const std::string out_path = (capture.path() / "out").string();
    const std::string err_path = (capture.path() / "err").string();
    const std::string binary = tool_binary();
    const std::string launcher = tool_launcher();

    std::vector<char*> argv;
    if (!launcher.empty()) {
        argv.push_back(const_cast<char*>(launcher.c_str()));
    }
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(working_folder.c_str()) != 0) {
            _exit(127);
        }
        if (setup != nullptr) {
            setup();
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    ToolResult result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = console_text(slurp(out_path));
    result.err = console_text(slurp(err_path));
    return result;
}
