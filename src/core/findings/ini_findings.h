// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/findings/file_findings.h"
#include "formats/ini/ini_file.h"

namespace walsmith {

// The findings on one folder's parsed textureinfo.ini at `ini_path`: sections that name no
// TGA in `folder` (as -scanini finds them) and that the converter applies to none of its
// TGAs either (`applied`, the sections it looks them up by: a long name's section is cut),
// sections given twice, lines the converter ignores although they look meant for it,
// numbers it reads otherwise than written, and in a Quake II folder flags or contents that
// Quake II lacks. Blank lines and lines starting with ";" or "#" are comments.
// `file_there` tells whether a file is there at a path (the callers ask the file system).
using FileThere = std::function<bool(const std::string& path)>;
void check_ini(const std::string& folder, const std::string& ini_path, const IniFile& ini,
               const std::set<std::string>& applied, const FileThere& file_there,
               const CheckSettings& settings, std::vector<Finding>& findings);

}  // namespace walsmith
