#include "common/folder_walk.h"
#include "common/ini_lines.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "maintenance/scan_walk.h"

void scan_ini_tree(const std::string& folder, ScanWalk& walk) {
    // Subfolders first, then the folder's own file.
    const bool listed = visit_folder(folder, walk.trail, [&](const FolderEntry& entry) {
        if (entry.status && entry.status->is_folder) {
            scan_ini_tree(entry.path, walk);
        }
    });
    if (!listed) {
        return;
    }
    const std::string ini_path = folder + "/textureinfo.ini";
    auto reader = IniLineReader::open(ini_path);
    if (!reader) {
        return;
    }
    walk.sink.out(format_text("Scanning %s\n", ini_path.c_str()));
    std::string line;
    while (reader->next(line)) {
        const auto section = ini_section_name(line);
        if (!section || section->empty()) {
            continue;
        }
        ++walk.counts.total;
        const std::string expected = folder + "/" + *section + ".tga";
        if (!path_exists(expected)) {
            ++walk.counts.flagged;
            walk.sink.err(format_text("Missing TGA for INI entry: [%s] in %s (expected %s)\n",
                                      section->c_str(), ini_path.c_str(), expected.c_str()));
        }
    }
}
