// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "runs/scans/scan_walk.h"

namespace walsmith {

// -scanalpha: the TGAs below `folder` that have alpha (`total`) and those whose alpha is
// semi-transparent (`flagged`), each with its line, analysed on `walk.workers` threads and
// reported in walk order.
void scan_alpha_tree(const std::string& folder, ScanWalk& walk);

}  // namespace walsmith
