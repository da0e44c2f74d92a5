// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace walsmith {

// The one recursive walk over a folder tree, which every mode drives with its own visitor.

// One entry of a folder as the walk meets it.
struct WalkEntry {
    std::string name;
    std::string path;                  // folder + "/" + name
    std::string relative;              // the path below the walk's root, "/"-separated
    std::optional<FileStatus> status;  // nothing when the status query failed
};

inline WalkEntry walk_entry(const std::string& folder, const std::string& relative,
                            std::string name, std::optional<FileStatus> status) {
    std::string path = folder + "/" + name;
    std::string below = relative.empty() ? name : relative + "/" + name;
    return {std::move(name), std::move(path), std::move(below), std::move(status)};
}

// The entries of `folder` (whose path below the walk's root is `relative`, "" for the root)
// as the walk meets them, in the platform's listing order; nothing when it cannot be listed.
// A run that looks at one folder again lists it so too.
inline std::optional<std::vector<WalkEntry>> list_walk_entries(const std::string& folder,
                                                               const std::string& relative) {
    const auto names = list_folder(folder);
    if (!names) {
        return std::nullopt;
    }
    std::vector<WalkEntry> entries;
    entries.reserve(names->size());
    for (const std::string& name : *names) {
        entries.push_back(walk_entry(folder, relative, name, file_status(folder + "/" + name)));
    }
    return entries;
}

// The same, but only the folders and the files whose names `wanted` accepts, as
// list_folder_statuses lists them: for a walk that comes round often (the watch modes).
inline std::optional<std::vector<WalkEntry>> list_wanted_entries(
    const std::string& folder, const std::string& relative,
    const std::function<bool(std::string_view name)>& wanted) {
    auto listed = list_folder_statuses(folder, wanted);
    if (!listed) {
        return std::nullopt;
    }
    std::vector<WalkEntry> entries;
    entries.reserve(listed->size());
    for (FolderEntry& entry : *listed) {
        entries.push_back(walk_entry(folder, relative, std::move(entry.name), entry.status));
    }
    return entries;
}

namespace walk_detail {

template <typename Visitor, typename Lister>
void walk_folder(const std::string& folder, const std::string& relative, FolderTrail& trail,
                 Visitor& visitor, const Lister& list) {
    // The folder stays on the trail while its entries are walked, so a link back to it is
    // not entered again.
    const TrailStep step(trail, folder);
    const auto listed = step.entered() ? list(folder, relative) : std::nullopt;
    if (!listed) {
        return;
    }
    const std::vector<WalkEntry>& entries = *listed;
    if constexpr (requires { visitor.folder_listed(folder, entries); }) {
        visitor.folder_listed(folder, entries);
    }
    for (const WalkEntry& entry : entries) {
        if constexpr (requires { visitor.stopped(); }) {
            if (visitor.stopped()) {
                return;
            }
        }
        if (entry.status && entry.status->is_folder) {
            walk_folder(entry.path, entry.relative, trail, visitor, list);
        } else {
            visitor.file(entry);
        }
    }
    if constexpr (requires { visitor.folder_done(folder); }) {
        visitor.folder_done(folder);
    }
}

}  // namespace walk_detail

// Walks the tree below `root` depth first, in the platform's listing order ("." and ".."
// left out): a folder is walked where it is listed, every other entry goes to
// `visitor.file(entry)`, including those whose status could not be read. A visitor may also
// have `folder_listed(folder, entries)`, called before a folder's entries are walked, and
// `folder_done(folder)`, after them; neither is called for a folder that cannot be listed or
// that is already being walked further up (a link loop). A visitor with `stopped()` ends the
// walk once it gives true: no entry is met after that (and no folder is done). `list` lists a
// folder, as list_walk_entries does by default.
template <typename Visitor, typename Lister = decltype(&list_walk_entries)>
void walk_tree(const std::string& root, Visitor& visitor, const Lister& list = list_walk_entries) {
    FolderTrail trail;
    walk_detail::walk_folder(root, "", trail, visitor, list);
}

}  // namespace walsmith
