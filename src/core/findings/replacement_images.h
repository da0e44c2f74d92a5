// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/findings/finding.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

// Images that engines draw in place of a WAL: a TGA, PNG or JPEG of the WAL's name beside it.
// They take the texture coordinates from the WAL's width and height, and ignore an image
// smaller than the WAL.

// The header at the start of `wal_bytes` when its sides can be drawn over; nothing for one
// too short, of side 0 or of 2^31 pixels or more, which has no images to find.
std::optional<WalHeader> drawable_wal_header(std::span<const uint8_t> wal_bytes);

// The finding on the image of `width` x `height` at `path` beside the WAL of `wal`: smaller
// than the WAL, or of other proportions; nothing for an image with a side of 0.
void check_replacement_image(const std::string& path, uint32_t width, uint32_t height,
                             const WalHeader& wal, std::vector<Finding>& findings);

}  // namespace walsmith
