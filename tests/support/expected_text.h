// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace walsmith {

// Today's local date as the tool prints it ("%Y-%m-%d").
std::string today();

// The message pattern with its "%s" replaced by `path`, as the tool prints it.
std::string with_path(const std::string& pattern, const std::string& path);

// The lines of a text in sorted order, for output whose order across files follows the
// system's listing order.
std::vector<std::string> sorted_lines(const std::string& text);

// walsmith-check's note on standard error when it finds no palette and the report would show
// a finding that matches colours.
inline constexpr const char* kCheckWithoutPalette =
    "Note: no palette found (give -q2palette or -kppalette, or check where a conversion finds "
    "colormap.pcx); the findings that match colours are left out\n";

// The texture name a WAL file's header holds, up to its first NUL.
std::string wal_name(const std::vector<uint8_t>& wal);

}  // namespace walsmith
