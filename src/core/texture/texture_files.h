// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace walsmith {

// The files of a texture: the outputs that lie beside its source under the same name (which
// names are sources, the source kinds say: core/source/source_kind.h). Extensions are told
// apart in any letter case, as the C locale folds letters.

// A TGA, as the modes that read TGAs alone (-fixtga, -scanalpha) tell one.
bool has_tga_extension(const std::string& name);
bool has_wal_extension(const std::string& name);

// `path` with its extension (from its last ".") replaced by `extension` (".wal"), or with
// `extension` appended when it has none.
std::string replace_extension(std::string path, const std::string& extension);

// The WAL beside a source: its path with the extension replaced by ".wal".
std::string wal_path(const std::string& source_path);

// The sidecar beside a source: its path with the extension replaced by ".wal_json".
std::string wal_json_path(const std::string& source_path);

// The TGA a WAL name gives: its extension replaced by ".tga".
std::string tga_name(const std::string& wal_name);

}  // namespace walsmith
