#include "common/ini_lines.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "maintenance/scan_walk.h"

void scan_ini_tree(const std::string& folder, ScanWalk& walk) {
    const TrailStep step(walk.trail, folder);
    const auto names = step.entered() ? list_folder(folder) : std::nullopt;
    if (!names) {
        return;
    }
    // Subfolders first, then the folder's own file.
    for (const std::string& name : *names) {
        const std::string path = folder + "/" + name;
        const auto status = file_status(path);
        if (status && status->is_folder) {
            scan_ini_tree(path, walk);
        }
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
