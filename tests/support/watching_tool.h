// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/game_folder.h"

namespace walsmith {

// A program of the suite that stays on (a watch mode), started in `working_folder` with `args`
// through the launcher like the others, its streams captured in files that the test reads
// while it runs, with the `environment` variables set besides the test's. Killed, if still
// running, when the object goes away.
class WatchingTool {
  public:
    WatchingTool(const std::filesystem::path& working_folder, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment = {},
                 const std::string& program = "walsmith");
    ~WatchingTool();
    WatchingTool(const WatchingTool&) = delete;
    WatchingTool& operator=(const WatchingTool&) = delete;

    enum class Stream { out, err };
    // Waits until the stream holds `text` (not empty) `count` times, its line ends made "\n";
    // false when that has not come after half a minute, or the program ended.
    bool wait_for(const std::string& text, int count = 1, Stream stream = Stream::out);
    // Ctrl+C (SIGINT, which Wine hands a Windows program as its console's Ctrl+C event), then
    // waits for the end: gives the exit status, or 128 + the signal that ended it.
    int interrupt();

    std::string out() const;
    std::string err() const;

  private:
    TempFolder capture_;
    pid_t child_ = -1;
    int ended_ = -1;  // the exit status once it is known
};

// `printed` with the time stamp ("[HH:MM:SS] ") taken off the start of each line that has one.
std::string without_stamps(const std::string& printed);

}  // namespace walsmith
