// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/spawn_tool.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/run_tool.h"

namespace walsmith {

// Starts the tool without waiting and leaves the process id with the caller, who passes it once to
// either wait_tool or kill_tool. Both reap the child, after which the system may give the id to
// another process.
pid_t start_tool(const std::filesystem::path& working_folder, const std::vector<std::string>& args,
                 uint64_t file_size_limit) {
    ChildLaunch launch;
    launch.argv.push_back(tool_binary());
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    // The output goes to /dev/null, which is no regular file, so the size limit never cuts it.
    launch.working_folder = working_folder;
    if (file_size_limit > 0) {
        launch.setup = [file_size_limit] {
            const rlimit no_core{0, 0};
            const rlimit size{file_size_limit, file_size_limit};
            // An ignored SIGXFSZ stays ignored across exec, and the write would then fail with
            // EFBIG instead of ending the tool.
            signal(SIGXFSZ, SIG_DFL);
            if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size) != 0) {
                _exit(127);
            }
        };
    }
    return start_child(launch);
}

int wait_tool(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    return exit_status(status);
}

int kill_tool(pid_t child) {
    // A tool that has already ended stays a zombie until reaped, so the signal changes nothing and
    // its own status is returned.
    kill(child, SIGKILL);
    return wait_tool(child);
}

}  // namespace walsmith
