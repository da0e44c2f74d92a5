// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/findings/finding.h"

namespace walsmith {

// Images that engines draw in place of a WAL: a TGA, PNG or JPEG of the WAL's name beside it.
// They take the texture coordinates from the WAL's width and height, and ignore an image
// smaller than the WAL.

// The findings on the images beside the WAL at `wal_path` (a ".wal" path; `wal_bytes` hold
// at least its header): the texture's TGA at `tga_path` (null when it has none) from the
// bytes it was loaded with, and "<name>.png" and "<name>.jpg", whose first bytes are read
// here (a JPEG's frame header within its first MiB). An image smaller than the WAL, or of
// other proportions; nothing for one whose size cannot be read.
void check_replacement_images(const std::string& wal_path, std::span<const uint8_t> wal_bytes,
                              const std::string* tga_path, std::span<const uint8_t> tga_bytes,
                              std::vector<Finding>& findings);

}  // namespace walsmith
