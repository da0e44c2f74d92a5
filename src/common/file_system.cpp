#include "common/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

std::optional<FileStatus> file_status(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    FileStatus result;
    result.is_folder = S_ISDIR(status.st_mode);
    result.size = status.st_size < 0 ? 0 : static_cast<uint64_t>(status.st_size);
    result.device = static_cast<uint64_t>(status.st_dev);
    result.inode = static_cast<uint64_t>(status.st_ino);
    return result;
}

bool path_exists(const std::string& path) {
    return file_status(path).has_value();
}

std::optional<std::vector<std::string>> list_folder(const std::string& path) {
    struct Closer {
        void operator()(DIR* folder) const { closedir(folder); }
    };
    std::unique_ptr<DIR, Closer> folder(opendir(path.c_str()));
    if (!folder) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    return names;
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
    // A folder whose status cannot be read is listed anyway; only a known repeat is refused.
    if (const auto status = file_status(folder)) {
        entered_ = trail_.enter(*status);
        recorded_ = entered_;
    }
}

TrailStep::~TrailStep() {
    if (recorded_) {
        trail_.leave();
    }
}
