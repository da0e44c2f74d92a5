// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/watching_tool.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "support/child_process.h"
#include "support/platform_expectations.h"
#include "support/run_tool.h"

namespace walsmith {

// Runs a program with its output and error streams sent to two files, which the test reads back
// while the program works. wait_for polls by rereading a whole file, so text printed before the
// call counts too. child_ is the process id until waitpid collects the child, then -1; wait_for,
// interrupt and the destructor test it first, because the system may give a collected id to
// another process.
WatchingTool::WatchingTool(const std::filesystem::path& working_folder,
                           const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& environment,
                           const std::string& program) {
    ChildLaunch launch;
    if (const std::string launcher = tool_launcher(); !launcher.empty()) {
        launch.argv.push_back(launcher);
    }
    launch.argv.push_back(program_binary(program));
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.working_folder = working_folder;
    launch.out_path = (capture_.path() / "out").string();
    launch.err_path = (capture_.path() / "err").string();
    launch.setup = [environment] {
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    };
    child_ = start_child(launch);
}

WatchingTool::~WatchingTool() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

bool WatchingTool::wait_for(const std::string& text, int count, Stream stream) {
    // An empty text would match without moving forward, so the counting loop below would not end.
    if (text.empty()) {
        return false;
    }
    // A guard against a program that never prints it, not a measure of speed.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
        const std::string printed = stream == Stream::out ? out() : err();
        int found = 0;
        // Matches do not overlap: "aa" is found twice in "aaaa".
        for (size_t at = printed.find(text); at != std::string::npos;
             at = printed.find(text, at + text.size())) {
            ++found;
        }
        if (found >= count) {
            return true;
        }
        int status = 0;
        if (child_ <= 0) {
            return false;
        }
        // Collecting the child does not return yet: the next pass reads the stream once more, so
        // text printed just before the exit still counts, and only then gives false.
        if (waitpid(child_, &status, WNOHANG) == child_) {
            ended_ = exit_status(status);
            child_ = -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int WatchingTool::interrupt() {
    // wait_for may have collected the child already; its saved status is the answer then.
    if (child_ <= 0) {
        return ended_;
    }
    kill(child_, SIGINT);
    int status = 0;
    const pid_t ended = waitpid(child_, &status, 0);
    child_ = -1;
    return ended > 0 ? exit_status(status) : -1;
}

std::string WatchingTool::out() const {
    return console_text(read_text(capture_.path() / "out"));
}

std::string WatchingTool::err() const {
    return console_text(read_text(capture_.path() / "err"));
}

std::string without_stamps(const std::string& printed) {
    // The group keeps the newline before a stamp, and "$1" puts it back: "[10:00:00] a\n[10:00:01]
    // b" becomes "a\nb".
    static const std::regex stamp(R"((^|\n)\[[0-9]{2}:[0-9]{2}:[0-9]{2}\] )");
    return std::regex_replace(printed, stamp, "$1");
}

}  // namespace walsmith
