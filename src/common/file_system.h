// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace walsmith {

// What a status query by path tells (links are followed). Device and inode identify the
// file when `has_identity` is set (the system could tell them).
struct FileStatus {
    bool is_folder = false;
    uint64_t size = 0;
    int64_t modified = 0;  // the last write, in nanoseconds since 1970-01-01 UTC
    bool has_identity = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// file_status and list_folder are implemented per platform (platform_*.cpp).
std::optional<FileStatus> file_status(const std::string& path);

// True when anything (file or folder) exists at `path`.
bool path_exists(const std::string& path);

// True when a file written or removed at `target` lies inside the folder whose real path
// (real_path) is `real_folder`: the target's folder is taken by its real path, and a
// symbolic link in the target's place by where it leads, since a write through it replaces
// the file there. Paths are compared by whole folder names. A target whose folder is missing
// or cannot be searched passes, as nothing can be written or removed there; an empty
// `real_folder` (one that could not be resolved) lets nothing pass.
bool lands_inside(const std::string& target, const std::string& real_folder);

// The names in one folder, in the order the platform lists them, without "." and "..".
// Gives nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> list_folder(const std::string& path);

// One entry of a folder with its status (links followed), or with none when the query failed.
struct FolderEntry {
    std::string name;
    std::optional<FileStatus> status;
};

// For a walk that comes round often (the watch modes): the folders among the entries of `path`
// and the files whose names `wanted` accepts, with their statuses, in the platform's listing
// order. The other files are left out unasked: POSIX listings tell files from folders, and a
// Windows listing gives every status itself. Nothing when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> list_folder_statuses(
    const std::string& path, const std::function<bool(std::string_view name)>& wanted);

// The folders on the current path of a recursive walk, so that a link back to an
// ancestor is not entered a second time.
class FolderTrail {
  public:
    // Records the folder and gives true, or gives false when it is already on the trail.
    bool enter(const FileStatus& folder);
    void leave();

  private:
    std::vector<std::pair<uint64_t, uint64_t>> folders_;
};

// A walk's entry into one folder: leaves the trail again when it goes out of scope.
class TrailStep {
  public:
    TrailStep(FolderTrail& trail, const std::string& folder);
    ~TrailStep();
    TrailStep(const TrailStep&) = delete;
    TrailStep& operator=(const TrailStep&) = delete;
    // False when the folder is already being walked further up.
    bool entered() const { return entered_; }

  private:
    FolderTrail& trail_;
    bool entered_ = true;
    bool recorded_ = false;
};

}  // namespace walsmith
