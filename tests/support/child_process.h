// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace walsmith {

// How a test starts a program: the one place that forks and execs.
struct ChildLaunch {
    std::vector<std::string> argv;  // the program first
    std::filesystem::path working_folder;
    // Files that take the program's standard output and error; empty for /dev/null.
    std::string out_path;
    std::string err_path;
    bool own_process_group = false;    // so that helpers it starts can be ended with it
    std::function<void()> setup = {};  // runs in the child just before exec
};

// Starts the program and gives its process id (or -1); standard input is /dev/null.
pid_t start_child(const ChildLaunch& launch);

// A wait status as a test reports it: the exit status, or 128 + the ending signal.
int exit_status(int wait_status);

}  // namespace walsmith
