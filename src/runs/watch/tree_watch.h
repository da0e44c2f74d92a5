// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/change_notices.h"
#include "runs/watch/watch_changes.h"

namespace walsmith {

class StopRequests;

// The polling of a tree by the watch modes, alike on every platform and every kind of drive
// (change notifications do not reach a program from network drives, nor from a Windows folder
// seen from WSL). Each poll lists folders and the watched files' sizes and times: the whole
// tree, as often as its cost allows, and in between the files that changed lately (and their
// folders' times, for a file come or gone there), so that an edit-save-look loop is seen at
// once however large the tree.

struct WatchTiming {
    // The least time between two listings of the whole tree, and between two hot polls (of
    // the files that changed lately); how long a changed file must stay as it is before it
    // counts (a paint program writing in pieces pauses for less).
    WatchClock::duration poll = std::chrono::milliseconds(200);
    WatchClock::duration hot_poll = std::chrono::milliseconds(50);
    WatchClock::duration settle = std::chrono::milliseconds(200);
    // A listing comes round no sooner than this many times what it took: listing the whole
    // tree takes at most a quarter of a percent of one processor, however large the tree.
    int cost_factor = 400;
    // A hot poll lists a folder whole only when a file came or went there: it may take a larger
    // share of the time while the files change, and takes a few queries otherwise.
    int hot_cost_factor = 50;
    // How long a file that changed is asked for at every hot poll.
    WatchClock::duration hot = std::chrono::minutes(10);
};

// Which files a watch looks at, by name; folders are always walked.
using WatchedName = std::function<bool(std::string_view name)>;

struct TreeWatch {
    std::string root;
    WatchedName watched;
    WatchTiming timing;
    WatchState state;
    // The files that changed lately (or are changing), by folder, each with its latest change;
    // and the time each of their folders had when it was last listed whole.
    std::map<std::string, std::map<std::string, WatchClock::time_point>> hot;
    std::map<std::string, int64_t> folder_times;
    WatchClock::time_point next_full;  // when the whole tree is listed again
    WatchClock::time_point next_hot;   // and the hot folders
    WatchClock::duration hot_period{};
    // The system's notices of changes, where it gives them: one brings the next listing of
    // the whole tree forward, to no sooner than `timing.poll` after the last.
    std::unique_ptr<ChangeNotices> notices;
    WatchClock::time_point last_full;
};

// A watch of the tree below `root` that takes what is there now as known.
TreeWatch start_tree_watch(std::string root, WatchedName watched, WatchTiming timing = {});

WatchClock::time_point next_poll(const TreeWatch& watch);

// Lists what is due at `now` (the whole tree when its time has come, else the hot folders) and
// gives the changes that settled.
std::vector<FileChange> poll_tree_watch(TreeWatch& watch, WatchClock::time_point now);

// Polls, sleeping in between, until a stop is requested; each poll's settled changes go to
// `changed`, which should ask `stop` between files.
void watch_until_stopped(TreeWatch& watch, const StopRequests& stop,
                         const std::function<void(const std::vector<FileChange>&)>& changed);

}  // namespace walsmith
