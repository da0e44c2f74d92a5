#include "support/spawn_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/run_tool.h"

pid_t start_tool(const std::filesystem::path& working_folder, const std::vector<std::string>& args,
                 uint64_t file_size_limit) {
    const std::string binary = tool_binary();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Not a regular file, so the output is never cut by the size limit.
        const int nowhere = ::open("/dev/null", O_WRONLY);
        if (nowhere < 0 || dup2(nowhere, 1) < 0 || dup2(nowhere, 2) < 0 ||
            chdir(working_folder.c_str()) != 0) {
            _exit(127);
        }
        if (file_size_limit > 0) {
            const rlimit no_core{0, 0};
            const rlimit size{file_size_limit, file_size_limit};
            signal(SIGXFSZ, SIG_DFL);
            if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size) != 0) {
                _exit(127);
            }
        }
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

int wait_tool(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int kill_tool(pid_t child) {
    kill(child, SIGKILL);
    return wait_tool(child);
}
