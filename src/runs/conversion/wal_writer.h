// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "core/mips/mip_chain.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

class MessageSink;

// Writes header and levels to `wal_path` through a temporary file. On failure prints the
// error-number report ("open WAL" or "write WAL") and gives false; no partial file remains.
bool write_wal(const std::string& wal_path, const WalHeader& header, const MipChain& levels,
               MessageSink& sink);

}  // namespace walsmith
