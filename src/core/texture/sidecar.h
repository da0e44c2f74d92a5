// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "core/texture/texture_info.h"

namespace walsmith {

// The .wal_json sidecar beside a source (wal_json_path): its text, flags, contents, value,
// and the next frame as "animation" (as the header stores it) when there is one.
std::string wal_json_text(const TextureInfo& info);

}  // namespace walsmith
