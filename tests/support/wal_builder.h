// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/mips/mip_chain.h"
#include "core/palette/palette.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

// WAL files for tests, built in memory.

// A header named `name` of `width` x `height` with its levels laid out one after another
// after the header, as the converter writes them.
WalHeader wal_test_header(const std::string& name, uint32_t width, uint32_t height,
                          uint32_t flags = 0, uint32_t contents = 0, uint32_t value = 0);

// The header's bytes followed by `body` (the levels, or anything else).
std::vector<uint8_t> wal_bytes(const WalHeader& header, const std::vector<uint8_t>& body);

// A whole WAL whose level bytes count up from `first` (wrapping at 256).
std::vector<uint8_t> numbered_wal(const WalHeader& header, uint8_t first = 0);

// A whole WAL of `level0` (top row first) with the mip levels the converter makes of it in
// `palette`, index 255 a hole or a colour as `alpha` says.
std::vector<uint8_t> wal_with_mips(const WalHeader& header, std::vector<uint8_t> level0,
                                   const Palette& palette, MipAlpha alpha);

// A whole WAL whose level 0 counts up from `first` as numbered_wal's does, with the mip levels
// the converter makes of it in `palette` (index 255 a hole where level 0 has it): the WAL a
// conversion of its export gives back.
std::vector<uint8_t> converted_numbered_wal(const WalHeader& header, const Palette& palette,
                                            uint8_t first = 0);

// Overwrites a little-endian 32-bit field of a built file.
void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

}  // namespace walsmith
