/*
 * Checks for each folder that the sections of its textureinfo.ini have a matching TGA beside them.
 * The recursion happens inside the folder visit, so deeper folders report before the ones that
 * hold them.
 */
#include "common/file_load.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "ini/ini_file.h"
#include "maintenance/scan_walk.h"

void scan_ini_tree(const std::string& folder, ScanWalk& walk) {
    // Subfolders first, then the folder's own file.
    const bool listed = visit_folder(folder, walk.trail, [&](const FolderEntry& entry) {
        if (entry.status && entry.status->is_folder) {
            scan_ini_tree(entry.path, walk);
        }
    });
    // When the visit reports failure, the folder's own file is not looked at either.
    if (!listed) {
        return;
    }
    const std::string ini_path = folder + "/textureinfo.ini";
    int error_number = 0;
    const auto bytes = load_file(ini_path, kSizeLimit, error_number);
    // A folder without a loadable file is passed over silently, before the "Scanning" line.
    if (!bytes) {
        return;
    }
    walk.sink.out(format_text("Scanning %s\n", ini_path.c_str()));
    for (const IniSection& section : parse_ini(*bytes).sections) {
        if (section.name.empty()) {
            continue;
        }
        ++walk.counts.total;
        // The section name is used as a path relative to this folder: [wall] in maps/a expects
        // maps/a/wall.tga.
        const std::string expected = folder + "/" + section.name + ".tga";
        if (!path_exists(expected)) {
            ++walk.counts.flagged;
            walk.sink.err(format_text("Missing TGA for INI entry: [%s] in %s (expected %s)\n",
                                      section.name.c_str(), ini_path.c_str(), expected.c_str()));
        }
    }
}
