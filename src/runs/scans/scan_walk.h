// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace walsmith {

class MessageSink;

// The two counters of a scan or repair run; what they count depends on the mode.
struct ScanCounts {
    int32_t total = 0;
    int32_t flagged = 0;
};

// What a scan or repair run carries through the walk.
struct ScanWalk {
    ScanCounts counts;
    MessageSink& sink;
    unsigned workers = 1;  // the alpha scan analyses images on this many threads
};

void scan_tga_tree(const std::string& folder, ScanWalk& walk);
void scan_ini_tree(const std::string& folder, ScanWalk& walk);
void scan_alpha_tree(const std::string& folder, ScanWalk& walk);

}  // namespace walsmith
