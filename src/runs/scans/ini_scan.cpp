// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/scans/ini_scan.h"

#include "common/file_load.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "core/texture/texture_info.h"
#include "formats/ini/ini_file.h"

namespace walsmith {

namespace {

// Looks at each folder's own textureinfo.ini once its subfolders are done.
struct IniScan {
    // Held by reference, so the counts add up over all folders in the caller's object.
    ScanWalk& walk;

    // Single files play no part; the work is done per folder.
    void file(const WalkEntry&) {}

    void folder_done(const std::string& folder) {
        const std::string ini_path = folder + "/textureinfo.ini";
        int error_number = 0;
        const auto bytes = load_file(ini_path, kSizeLimit, error_number);
        // A folder without this file is an ordinary case, so a failed load is passed over with no
        // line and no count.
        if (!bytes) {
            return;
        }
        walk.sink.out(format_text("Scanning %s\n", ini_path.c_str()));
        for (const IniSection& section : parse_ini(*bytes).sections) {
            // A section without a name is skipped before the count, so it is neither in the total
            // nor reported as missing.
            if (section.name.empty()) {
                continue;
            }
            ++walk.counts.total;
            const std::string expected = section_tga_path(folder, section);
            if (!path_exists(expected)) {
                // The section is already in the total, so the flagged ones are a part of it: five
                // named sections with two files missing give total 5 and flagged 2.
                ++walk.counts.flagged;
                walk.sink.err(format_text("Missing TGA for INI entry: [%s] in %s (expected %s)\n",
                                          section.name.c_str(), ini_path.c_str(),
                                          expected.c_str()));
            }
        }
    }
};

}  // namespace

void scan_ini_tree(const std::string& folder, ScanWalk& walk) {
    IniScan scan{walk};
    walk_tree(folder, scan);
}

}  // namespace walsmith
