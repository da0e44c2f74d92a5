// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/run_date.h"

#include <ctime>

#include "common/platform.h"

namespace walsmith {

// Turns the current time into a local calendar date; the 64-byte buffer leaves ample room for a
// four-digit year's ten characters.
std::string run_date() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = local_time(now);
    char text[64] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace walsmith
