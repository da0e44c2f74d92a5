// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/preview_tree.h"

#include <optional>
#include <set>

#include "common/folder_walk.h"
#include "common/text_format.h"
#include "wal/texture_tree.h"

namespace walsmith {

namespace {

bool is_file(const std::optional<FileStatus>& status) {
    return status && !status->is_folder;
}

// Entries whose status cannot be read are passed over, as the converter does.
struct PreviewVisitor {
    PreviewWalk& walk;
    // The WAL names that the TGAs of the folder being walked claim.
    std::vector<std::set<std::string>> claimed_wals;

    void folder_listed(const std::string&, const std::vector<WalkEntry>& entries) {
        std::set<std::string> claimed;
        for (const WalkEntry& entry : entries) {
            if (is_file(entry.status) && has_tga_extension(entry.name)) {
                claimed.insert(wal_path(entry.name));
            }
        }
        claimed_wals.push_back(std::move(claimed));
    }

    void folder_done(const std::string&) { claimed_wals.pop_back(); }

    void file(const WalkEntry& entry) {
        if (!entry.status) {
            return;
        }
        TextureFiles files{entry.relative, std::nullopt, std::nullopt};
        if (has_tga_extension(entry.name)) {
            files.tga_path = entry.path;
            const std::string wal = wal_path(entry.path);
            if (is_file(file_status(wal))) {
                files.wal_path = wal;
            }
        } else if (has_wal_extension(entry.name) && claimed_wals.back().count(entry.name) == 0) {
            files.wal_path = entry.path;
        } else {
            return;
        }
        const int number = static_cast<int>(walk.rows.size()) + 1;
        walk.rows.push_back(preview_texture(number, files, walk.run));
    }
};

}  // namespace

void preview_tree(const std::string& textures, PreviewWalk& walk) {
    PreviewVisitor visitor{walk, {}};
    walk_tree(textures, visitor);
}

}  // namespace walsmith
