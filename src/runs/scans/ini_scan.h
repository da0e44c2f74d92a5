// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "runs/scans/scan_walk.h"

namespace walsmith {

// -scanini: each folder's textureinfo.ini below `folder`, once its subfolders are done: the
// sections (`total`) and those that name no TGA (`flagged`), each with its line.
void scan_ini_tree(const std::string& folder, ScanWalk& walk);

}  // namespace walsmith
