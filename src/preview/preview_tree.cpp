#include "preview/preview_tree.h"

#include <optional>
#include <set>

#include "common/text_format.h"
#include "wal/texture_tree.h"

namespace {

struct Entry {
    std::string name;
    FileStatus status;
};

bool is_file(const std::optional<FileStatus>& status) {
    return status && !status->is_folder;
}

}  // namespace

void preview_tree(const std::string& folder, const std::string& relative, PreviewWalk& walk) {
    const TrailStep step(walk.trail, folder);
    const auto names = step.entered() ? list_folder(folder) : std::nullopt;
    if (!names) {
        return;
    }
    // Entries whose status cannot be read are passed over, as the converter does.
    std::vector<Entry> entries;
    std::set<std::string> claimed_wals;
    for (const std::string& name : *names) {
        if (auto status = file_status(folder + "/" + name)) {
            entries.push_back({name, *status});
            if (!status->is_folder && has_tga_extension(name)) {
                claimed_wals.insert(wal_path(name));
            }
        }
    }
    for (const Entry& entry : entries) {
        const std::string path = folder + "/" + entry.name;
        const std::string shown = relative.empty() ? entry.name : relative + "/" + entry.name;
        if (entry.status.is_folder) {
            preview_tree(path, shown, walk);
            continue;
        }
        TextureFiles files{shown, std::nullopt, std::nullopt};
        if (has_tga_extension(entry.name)) {
            files.tga_path = path;
            const std::string wal = wal_path(path);
            if (is_file(file_status(wal))) {
                files.wal_path = wal;
            }
        } else if (has_wal_extension(entry.name) && claimed_wals.count(entry.name) == 0) {
            files.wal_path = path;
        } else {
            continue;
        }
        const int number = static_cast<int>(walk.rows.size()) + 1;
        walk.rows.push_back(preview_texture(number, files, walk.run));
    }
}
