// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <set>
#include <string>

#include "formats/ini/ini_file.h"

namespace walsmith {

// The sections of a folder's textureinfo.ini that differ between two readings of it (nothing:
// the folder had none): a name whose sections' lines are not the same in both, in the
// converter's lookup (every section of the name, in file order), or that only one of them
// has. Lines that merely moved (another section put before them) are no change.
std::set<std::string> changed_sections(const std::optional<IniFile>& before,
                                       const std::optional<IniFile>& after);

}  // namespace walsmith
