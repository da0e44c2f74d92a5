#include "common/file_system.h"

#include <algorithm>

bool path_exists(const std::string& path) {
    return file_status(path).has_value();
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
    folders_.pop_back();
}

TrailStep::TrailStep(FolderTrail& trail, const std::string& folder) : trail_(trail) {
    // A folder whose status or identity cannot be read is listed anyway; only a known
    // repeat is refused.
    if (const auto status = file_status(folder); status && status->has_identity) {
        entered_ = trail_.enter(*status);
        recorded_ = entered_;
    }
}

TrailStep::~TrailStep() {
    if (recorded_) {
        trail_.leave();
    }
}
