// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/other_user.h"

#include <sys/wait.h>
#include <unistd.h>

namespace walsmith {

namespace fs = std::filesystem;

// Lets a test run a program as another user and ask first whether that user can reach it.
// ProgramCopy puts the program into its own temporary folder and opens both to everyone; path_ is
// built from folder_, so folder_ must stay declared first. other_user_reaches switches user in a
// forked child, because the test process must keep its own identity.
ProgramCopy::ProgramCopy(const std::string& program)
    : path_((folder_.path() / fs::path(program).filename()).string()) {
    constexpr auto kEveryoneMayRun = fs::perms(0755);
    // mkdtemp lets only the owner enter the folder, so opening the copy alone would not be enough.
    fs::permissions(folder_.path(), kEveryoneMayRun);
    fs::copy_file(program, path_);
    fs::permissions(path_, kEveryoneMayRun);
}

bool other_user_reaches(void (*become)(), const std::string& program, const fs::path& folder) {
    const pid_t child = fork();
    if (child == 0) {
        become();
        // access checks the real user and group ids, so `become` must change those and not just
        // the effective ones.
        const bool reaches =
            access(program.c_str(), X_OK) == 0 && access(folder.c_str(), W_OK | X_OK) == 0;
        _exit(reaches ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace walsmith
