// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/file_size_limit.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace walsmith {

// Runs the body in a forked child, so that the lowered limit and the ignored signal do not reach
// the calling test process.
int run_with_file_size_limit(rlim_t limit, int (*body)(const std::filesystem::path&),
                             const std::filesystem::path& folder) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
            // The caller sees 120 when the limit could not be set; a body that returns 120 looks
            // the same.
            _exit(120);
        }
        // _exit skips the exit handlers and stdio buffers inherited from the parent, whose pending
        // output would otherwise appear twice.
        _exit(body(folder));
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace walsmith
