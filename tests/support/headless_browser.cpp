// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/headless_browser.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/game_folder.h"

namespace walsmith {

// Locates a Chromium binary and runs it on one page with a throwaway profile. find_chromium gives
// the path that run_chromium takes as `browser`; run_chromium builds the argument list and leaves
// starting the process and the time limit to run_program.
std::optional<std::string> find_chromium() {
    // An empty setting counts as unset. A path given here is returned unchecked, so a wrong one
    // shows up only when the browser is started.
    if (const char* setting = std::getenv("WALSMITH_CHROMIUM"); setting && *setting) {
        return std::string(setting);
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "chromium";
        // An empty PATH entry, as in "/usr/bin::/bin", is skipped; joined with the name it would
        // give plain "chromium", a file in the working folder.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

ProgramResult run_chromium(const std::string& browser, const std::vector<std::string>& extra,
                           const std::string& url) {
    // The browser needs this folder until it has ended, so it is a local that is removed only
    // after run_program returns.
    TempFolder profile;
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.path().string()};
    if (geteuid() == 0) {
        args.push_back("--no-sandbox");
    }
    // The caller's options follow the defaults, and the address comes last.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    return run_program(browser, args, profile.path(), std::chrono::seconds(60));
}

}  // namespace walsmith
