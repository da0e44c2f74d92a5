#pragma once

#include <optional>
#include <string>

#include "common/file_system.h"

// One entry of a folder as a walk meets it.
struct FolderEntry {
    const std::string& name;
    std::string path;                  // folder + "/" + name
    std::optional<FileStatus> status;  // nothing when the status query failed
};

// Calls `visit(entry)` for each entry of `folder` in listing order ("." and ".." left out),
// with the folder on `trail` for the whole visit so that a link back to it is not entered
// again. Gives false, visiting nothing, when the folder cannot be listed or is already
// being walked further up.
template <typename Visit>
bool visit_folder(const std::string& folder, FolderTrail& trail, Visit&& visit) {
    const TrailStep step(trail, folder);
    const auto names = step.entered() ? list_folder(folder) : std::nullopt;
    if (!names) {
        return false;
    }
    for (const std::string& name : *names) {
        std::string path = folder + "/" + name;
        auto status = file_status(path);
        visit(FolderEntry{name, std::move(path), std::move(status)});
    }
    return true;
}
