#pragma once

#include <string>

struct ScanWalk;

// Walks `folder` depth-first and repairs every ".tga" file (any letter case) that needs
// it: `total` counts files rewritten, `flagged` files that failed. Folders already on
// the current path (reached again through a link) are not entered twice.
void fix_tga_tree(const std::string& folder, ScanWalk& walk);
