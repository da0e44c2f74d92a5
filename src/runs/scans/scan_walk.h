// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

namespace walsmith {

class MessageSink;

// The two counters of a scan; what they count depends on the scan.
struct ScanCounts {
    int32_t total = 0;
    int32_t flagged = 0;
};

// What a scan carries through the walk.
struct ScanWalk {
    ScanCounts counts;
    MessageSink& sink;
    unsigned workers = 1;  // the alpha scan analyses images on this many threads
};

}  // namespace walsmith
