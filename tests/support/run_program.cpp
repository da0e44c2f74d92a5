// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/run_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/child_process.h"
#include "support/game_folder.h"

namespace walsmith {

ProgramResult run_program(const std::string& binary, const std::vector<std::string>& args,
                          const std::filesystem::path& working_folder, std::chrono::seconds limit) {
    // Capture through files rather than pipes: no risk of a full pipe blocking the child.
    TempFolder capture;
    ChildLaunch launch;
    launch.argv.push_back(binary);
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.working_folder = working_folder;
    launch.out_path = (capture.path() / "out").string();
    launch.err_path = (capture.path() / "err").string();
    launch.own_process_group = true;
    ProgramResult result;
    const pid_t child = start_child(launch);
    if (child < 0) {
        return result;
    }
    // Wait without reaping, so the group id stays the child's while its helpers are ended.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == child) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) == child && !result.timed_out) {
        result.status = exit_status(status);
    }
    result.out = read_text(launch.out_path);
    result.err = read_text(launch.err_path);
    return result;
}

}  // namespace walsmith
