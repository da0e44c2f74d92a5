// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace walsmith {

struct ScanWalk;

// Walks the game folder depth-first and repairs every ".tga" file (any letter case) that
// needs it: `total` counts files rewritten, `flagged` files that failed, among them those
// that would be written outside the game folder through a link. Folders already on the
// current path (reached again through a link) are not entered twice.
void fix_tga_tree(const std::string& game_folder, ScanWalk& walk);

}  // namespace walsmith
