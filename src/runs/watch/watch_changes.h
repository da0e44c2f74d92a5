// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace walsmith {

// What the watch modes make of the listings of a tree they poll, decided from the listings
// alone: which files changed and have settled. A file still being written, in pieces and with
// pauses, keeps changing; one saved under a temporary name and renamed into place is whole at
// once, and shows as a new file.

using WatchClock = std::chrono::steady_clock;

// A watched file as a listing shows it.
struct PolledFile {
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds since 1970
    uint64_t inode = 0;    // where the listing tells it: a file renamed into place is another
    bool operator==(const PolledFile&) const = default;
};

// The watched files of one folder as a listing found them, by name.
using FolderFiles = std::map<std::string, PolledFile>;

enum class FileEvent { written, removed };  // created or changed; gone

struct FileChange {
    std::string folder;  // as the watch lists it: its root, then "/" and the path below it
    std::string name;
    FileEvent event = FileEvent::written;
};

// What a watch knows between two polls.
struct WatchState {
    std::map<std::string, FolderFiles> known;  // by folder: the files as they last settled
    // A file whose listings differ from what is known: as the latest showed it (nothing when
    // it is gone), and since when they have shown it so.
    struct Pending {
        std::optional<PolledFile> seen;
        WatchClock::time_point since;
    };
    std::map<std::string, std::map<std::string, Pending>> pending;  // by folder, then name
};

// Takes the listings of some folders made at `now`: each folder's files, or nothing when it
// could not be listed (what is known of it then stays). A file differs from what is known when
// it is new, gone, or of another size, time or identity, and it settles once the listings have
// shown it so, unchanged, for `settle`: the changes that settle are given (by folder, then
// name) and become what is known. A change that is undone before it settles (a temporary file
// come and gone) gives none.
std::vector<FileChange> observe_folders(
    WatchState& state, const std::map<std::string, std::optional<FolderFiles>>& listings,
    WatchClock::time_point now, WatchClock::duration settle);

// The temporary and backup files that editors leave beside what they save: names that end in
// "~", ".tmp" or ".bak" (in any letter case) or start with ".". No watch takes one for a
// texture.
bool is_scratch_name(std::string_view name);

}  // namespace walsmith
