// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/file_system.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "common/platform.h"

namespace walsmith {

namespace {

// The folder names of a path, empty ones (from doubled or trailing separators) left out.
std::vector<std::string_view> path_names(std::string_view path) {
    std::vector<std::string_view> names;
    size_t at = 0;
    while (at < path.size()) {
        // With no separator left the search gives npos, which the minimum turns into the path's
        // length; the last name then ends there and the loop stops.
        const size_t end = std::min(path.find_first_of(kPathSeparators, at), path.size());
        if (end > at) {
            names.push_back(path.substr(at, end - at));
        }
        at = end + 1;
    }
    return names;
}

}  // namespace

bool path_exists(const std::string& path) {
    return file_status(path).has_value();
}

bool lands_inside(const std::string& target, const std::string& real_folder) {
    if (real_folder.empty()) {
        return false;
    }
    const std::string landing = resolve_link(target);
    const auto cut = landing.find_last_of(kPathSeparators);
    // The separator is kept so that "/a.tga" gives the folder "/" and not an empty path.
    const std::string folder = cut == std::string::npos ? "." : landing.substr(0, cut + 1);
    int error_number = 0;
    const auto real = real_path(folder, error_number);
    if (!real) {
        return error_number == ENOENT || error_number == ENOTDIR || error_number == EACCES;
    }
    const auto inner = path_names(*real);
    const auto outer = path_names(real_folder);
    // The size test must come first, since std::equal would otherwise read past the end of a
    // shorter `inner`. Comparing names keeps "/a/bc" out of "/a/b", which a comparison of the text
    // would let in.
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

bool FolderTrail::enter(const FileStatus& folder) {
    const std::pair<uint64_t, uint64_t> key{folder.device, folder.inode};
    if (std::find(folders_.begin(), folders_.end(), key) != folders_.end()) {
        return false;
    }
    folders_.push_back(key);
    return true;
}

void FolderTrail::leave() {
    // Takes off the newest folder, so calls must pair with successful `enter` calls, in reverse
    // order.
    folders_.pop_back();
}

TrailStep::TrailStep(FolderTrail& trail, const std::string& folder) : trail_(trail) {
    // A folder whose status or identity cannot be read is listed anyway; only a known
    // repeat is refused.
    if (const auto status = file_status(folder); status && status->has_identity) {
        entered_ = trail_.enter(*status);
        // Stays false for a folder entered without a known identity, so that the destructor does
        // not take an ancestor off the trail.
        recorded_ = entered_;
    }
}

TrailStep::~TrailStep() {
    if (recorded_) {
        trail_.leave();
    }
}

}  // namespace walsmith
