// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "runs/scans/scan_walk.h"

namespace walsmith {

// -scantga: counts every TGA below `folder` (`total`) and those the conversion gate refuses
// (`flagged`), each with the gate's message.
void scan_tga_tree(const std::string& folder, ScanWalk& walk);

}  // namespace walsmith
