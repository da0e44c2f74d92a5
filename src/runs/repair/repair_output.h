// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/platform.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

class MessageSink;

// Writes `header` and `pixels` as the new contents of `destination`, through a temporary
// file that replaces it only when complete, with the permission bits `mode` and the
// `owner` when given (the owner as far as the process may give it).
// On failure prints "open output: ..." (the temporary could not be made) or
// "write output: ..." on standard error and leaves the destination as it was.
bool write_repaired_tga(const std::string& destination, const TgaHeader& header,
                        const std::vector<uint8_t>& pixels, std::optional<unsigned> mode,
                        std::optional<FileOwner> owner, MessageSink& sink);

// The same without a message: gives the system's error number when the file could not be
// written, nothing when it was.
std::optional<int> write_tga_file(const std::string& destination, const TgaHeader& header,
                                  const std::vector<uint8_t>& pixels, std::optional<unsigned> mode,
                                  std::optional<FileOwner> owner);

}  // namespace walsmith
