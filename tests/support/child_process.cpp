// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace walsmith {

namespace {

// Starts a program for a test with its standard streams redirected, and turns a wait status into
// one number. start_child forks, and the child opens its files, changes folder, runs the setup and
// execs, while the parent gets the process id back without waiting. A named output file is created
// or emptied.
int open_output(const std::string& path) {
    return path.empty() ? ::open("/dev/null", O_WRONLY)
                        : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

}  // namespace

pid_t start_child(const ChildLaunch& launch) {
    // The pointers borrow the strings in launch.argv, and execvp needs the null at the end.
    std::vector<char*> argv;
    for (const auto& arg : launch.argv) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // Unwritten stdio text would otherwise be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (launch.own_process_group) {
            setpgid(0, 0);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = open_output(launch.out_path);
        const int err = open_output(launch.err_path);
        // The outputs are opened before chdir, so relative paths refer to the parent's folder.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(launch.working_folder.c_str()) != 0) {
            _exit(127);
        }
        if (launch.setup) {
            launch.setup();
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child > 0 && launch.own_process_group) {
        setpgid(child, child);  // also here, so the group exists whichever process runs first
    }
    return child;
}

int exit_status(int wait_status) {
    // A child ended by signal 9 gives 137.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace walsmith
