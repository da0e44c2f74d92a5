// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/watch/tree_watch.h"

#include <algorithm>
#include <variant>

#include "common/folder_walk.h"
#include "common/stop_request.h"

namespace walsmith {

namespace {

using Listings = std::map<std::string, std::optional<FolderFiles>>;

// The watched files of a folder's listing. One whose status could not be had is taken to be
// as it was known: a passing failure is no change.
FolderFiles folder_files(const std::vector<WalkEntry>& entries, const FolderFiles* known) {
    FolderFiles files;
    for (const WalkEntry& entry : entries) {
        if (!entry.status) {
            if (known != nullptr) {
                if (const auto was = known->find(entry.name); was != known->end()) {
                    files.insert(*was);
                }
            }
            continue;
        }
        if (!entry.status->is_folder) {
            const FileStatus& status = *entry.status;
            files[entry.name] = {status.size, status.modified,
                                 status.has_identity ? status.inode : 0};
        }
    }
    return files;
}

const FolderFiles* known_files(const WatchState& state, const std::string& folder) {
    const auto known = state.known.find(folder);
    return known == state.known.end() ? nullptr : &known->second;
}

struct ListingVisitor {
    const WatchState& state;
    Listings& listings;

    void folder_listed(const std::string& folder, const std::vector<WalkEntry>& entries) {
        listings[folder] = folder_files(entries, known_files(state, folder));
    }
    void file(const WalkEntry&) {}
};

bool lies_below(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Every folder of the tree; a folder known before that the walk no longer met is listed as
// empty, unless it lies in one that could not be listed.
Listings list_tree(const TreeWatch& watch) {
    Listings listings;
    ListingVisitor visitor{watch.state, listings};
    walk_tree(watch.root, visitor, [&](const std::string& folder, const std::string& relative) {
        if (watch.notices) {
            watch.notices->add_folder(folder);
        }
        auto entries = list_wanted_entries(folder, relative, watch.watched);
        if (!entries) {
            listings[folder] = std::nullopt;
        }
        return entries;
    });
    std::vector<std::string> failed;
    for (const auto& [folder, files] : listings) {
        if (!files) {
            failed.push_back(folder);
        }
    }
    const auto unlisted = [&](const std::string& folder) {
        return std::any_of(failed.begin(), failed.end(), [&](const std::string& unread) {
            return folder == unread || lies_below(folder, unread);
        });
    };
    const auto take_gone = [&](const std::string& folder) {
        if (listings.count(folder) == 0 && !unlisted(folder)) {
            listings[folder] = FolderFiles{};
        }
    };
    for (const auto& [folder, files] : watch.state.known) {
        take_gone(folder);
    }
    for (const auto& [folder, files] : watch.state.pending) {
        take_gone(folder);
    }
    return listings;
}

// A hot folder whose own time is as when it was last listed has the same names (a file
// created, removed or renamed into it changes that time): only its hot files are asked for
// their statuses, and a poll costs a few queries however many files the folder has.
struct Unchanged {};
using HotListing = std::variant<Unchanged, std::optional<FolderFiles>>;

HotListing list_hot_folder(TreeWatch& watch, const std::string& folder,
                           const std::map<std::string, WatchClock::time_point>& names) {
    const auto status = file_status(folder);
    if (!status || !status->is_folder) {
        watch.folder_times.erase(folder);
        return status ? std::optional(FolderFiles{}) : std::nullopt;
    }
    const FolderFiles* known = known_files(watch.state, folder);
    const auto listed_at = watch.folder_times.find(folder);
    if (listed_at == watch.folder_times.end() || listed_at->second != status->modified) {
        // File systems keep times coarser than they show them: a folder changed in the last two
        // seconds may show the same time after a change to come, so it is listed again until
        // its time is older.
        const auto since_1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        if (since_1970.count() - status->modified > int64_t{2'000'000'000}) {
            watch.folder_times[folder] = status->modified;
        } else {
            watch.folder_times.erase(folder);
        }
        const auto entries = list_wanted_entries(folder, "", watch.watched);
        if (!entries) {
            return std::optional<FolderFiles>();
        }
        return std::optional(folder_files(*entries, known));
    }
    // Most hot polls: the hot files as known and none of the folder's waiting, so nothing to
    // look at (no copy of the folder's files made).
    std::vector<std::pair<std::string, std::optional<PolledFile>>> seen;
    bool differs = watch.state.pending.contains(folder);
    for (const auto& [name, since] : names) {
        const auto file = file_status(folder + "/" + name);
        if (file && file->is_folder) {
            continue;
        }
        std::optional<PolledFile> polled;
        if (file) {
            polled = PolledFile{file->size, file->modified, file->has_identity ? file->inode : 0};
        }
        const auto was = known == nullptr ? FolderFiles::const_iterator{} : known->find(name);
        const bool as_known =
            known != nullptr && (was == known->end() ? !polled : polled && *polled == was->second);
        differs = differs || !as_known;
        seen.emplace_back(name, polled);
    }
    if (!differs) {
        return Unchanged{};
    }
    FolderFiles files = known != nullptr ? *known : FolderFiles{};
    for (const auto& [name, polled] : seen) {
        if (polled) {
            files[name] = *polled;
        } else {
            files.erase(name);
        }
    }
    return files;
}

Listings list_hot_folders(TreeWatch& watch) {
    Listings listings;
    for (const auto& [folder, names] : watch.hot) {
        HotListing listed = list_hot_folder(watch, folder, names);
        if (auto* files = std::get_if<std::optional<FolderFiles>>(&listed)) {
            listings[folder] = std::move(*files);
        }
    }
    return listings;
}

// When a listing that took `cost` may come round again.
WatchClock::time_point due_after(WatchClock::time_point now, WatchClock::duration cost,
                                 const WatchTiming& timing) {
    return now + std::max(timing.poll, cost * timing.cost_factor);
}

}  // namespace

TreeWatch start_tree_watch(std::string root, WatchedName watched, WatchTiming timing) {
    TreeWatch watch{std::move(root), std::move(watched), timing, {}, {}, {}, {}, {}, {}, {}, {}};
    watch.notices = std::make_unique<ChangeNotices>(watch.root);
    const auto start = WatchClock::now();
    watch.last_full = start;
    for (auto& [folder, files] : list_tree(watch)) {
        if (files && !files->empty()) {
            watch.state.known[folder] = std::move(*files);
        }
    }
    const auto now = WatchClock::now();
    watch.next_full = due_after(now, now - start, timing);
    watch.next_hot = now + timing.hot_poll;
    watch.hot_period = timing.hot_poll;
    return watch;
}

WatchClock::time_point next_poll(const TreeWatch& watch) {
    return watch.hot.empty() ? watch.next_full : std::min(watch.next_full, watch.next_hot);
}

std::vector<FileChange> poll_tree_watch(TreeWatch& watch, WatchClock::time_point now) {
    const bool whole = now >= watch.next_full;
    if (!whole && (watch.hot.empty() || now < watch.next_hot)) {
        return {};
    }
    const auto start = WatchClock::now();
    const Listings listings = whole ? list_tree(watch) : list_hot_folders(watch);
    const auto cost = WatchClock::now() - start;
    if (whole) {
        watch.last_full = now;
        watch.next_full = due_after(now, cost, watch.timing);
    } else {
        watch.hot_period = std::max(watch.timing.hot_poll, cost * watch.timing.hot_cost_factor);
    }
    watch.next_hot = now + watch.hot_period;

    std::vector<FileChange> changes =
        observe_folders(watch.state, listings, now, watch.timing.settle);
    for (auto& [folder, names] : watch.hot) {
        std::erase_if(names,
                      [&](const auto& name) { return now - name.second > watch.timing.hot; });
    }
    std::erase_if(watch.hot, [&](const auto& folder) { return folder.second.empty(); });
    std::erase_if(watch.folder_times,
                  [&](const auto& folder) { return watch.hot.count(folder.first) == 0; });
    for (const auto& [folder, waiting] : watch.state.pending) {
        for (const auto& [name, pending] : waiting) {
            watch.hot[folder][name] = now;
        }
    }
    for (const FileChange& change : changes) {
        watch.hot[change.folder][change.name] = now;
    }
    return changes;
}

void watch_until_stopped(TreeWatch& watch, const StopRequests& stop,
                         const std::function<void(const std::vector<FileChange>&)>& changed) {
    while (!stop.requested()) {
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(next_poll(watch) - WatchClock::now());
        if (wait.count() > 0) {
            const ChangeNotices::Wake woken = watch.notices->wait(stop, wait);
            if (woken == ChangeNotices::Wake::stop) {
                return;
            }
            if (woken == ChangeNotices::Wake::change) {
                watch.next_full =
                    std::min(watch.next_full,
                             std::max(WatchClock::now(), watch.last_full + watch.timing.poll));
                continue;
            }
        }
        const std::vector<FileChange> changes = poll_tree_watch(watch, WatchClock::now());
        if (!changes.empty()) {
            changed(changes);
        }
    }
}

}  // namespace walsmith
