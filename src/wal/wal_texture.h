// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/wal/wal_header.h"
#include "palette/match_cache.h"
#include "palette/nearest_color.h"
#include "wal/level_targets.h"

namespace walsmith {

class MessageSink;

// The texture's name: the TGA path below `textures_folder` (the game folder's textures
// folder, as the walk names it), backslashes read as "/", without its extension; a path
// outside that folder is taken whole. The name is given at full length.
std::string derive_texture_name(const std::string& tga_path, const std::string& textures_folder);

// The name as the header stores it: its first 31 characters.
std::string stored_texture_name(const std::string& name);

// The header's next-frame name up to its terminator: all 32 bytes when it has none.
std::string next_frame_name(const WalHeader& header);

// A header with name, size and mip offsets filled in and every other byte zero.
WalHeader make_wal_header(const std::string& name, uint32_t width, uint32_t height);

// The stored sizes of the four levels: n, n/4, n/16 and n/64 bytes for n = width x height.
std::array<uint64_t, kMipLevels> mip_level_sizes(uint32_t width, uint32_t height);

// What index 255 stands for in the levels below the top: an ordinary colour (textures of
// the colour rule), or a transparent pixel (cutout and mask textures), which those levels
// keep in the share of their parent (see mip_filter.cpp).
enum class MipAlpha { colour, transparent255 };

// Writes the (width/2) x (height/2) level below `source` into `destination` with the
// gamma-correct 2x2 box filter; nothing when a side is 1 or less. This is the definition:
// per channel a sum of pow(e / 255.0, 2.2) over the block, pow(sum * 0.25, 1 / 2.2) * 255.0
// truncated, and nearest_palette_index of the three values. With transparent255 the sum and
// average are over the opaque pixels of the block alone. The linear values are the committed
// kLinearValues, the way back is the C library's pow.
void build_mip_level_reference(const uint8_t* source, uint32_t width, uint32_t height,
                               uint8_t* destination, const Palette& palette, MipAlpha alpha);

// The same level by the matcher's method: the reference filter, or one that avoids pow and
// the full palette search and gives the Linux bytes on every platform (on Linux the bytes of
// the reference). The fast filter remembers matches in `matches` (the texture's), or in a
// cache of its own when that is null.
void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const ColorMatcher& matcher, MipAlpha alpha, MatchCache* matches = nullptr);

// What build_mip_level decides for the level below `source`, for a choice other than the
// default's to finish: the blocks that become holes, those of one index (decided as the
// default decides them, through `defaults`), and the colour every other block averages to.
LevelTargets mip_level_targets(const uint8_t* source, uint32_t width, uint32_t height,
                               const Palette& palette, MipAlpha alpha, MatchCache& defaults);

// The same level by the perceptual rule without dithering: blocks of one index as the
// default makes them (through `defaults`), the others by `chosen`.
void build_mip_level(const uint8_t* source, uint32_t width, uint32_t height, uint8_t* destination,
                     const Palette& palette, MipAlpha alpha, MatchCache& defaults,
                     PerceptualCache& chosen);

// Reverses the order of the rows of a width x height image in place.
void flip_rows(uint8_t* pixels, uint32_t width, uint32_t height);

// The four levels in WAL order (top row first), each in a buffer of its stored size.
// `level0` is in TGA row order (bottom row first). Nothing when memory runs out.
using MipChain = std::array<std::vector<uint8_t>, kMipLevels>;
std::optional<MipChain> build_mip_chain(std::vector<uint8_t> level0, uint32_t width,
                                        uint32_t height, const ColorMatcher& matcher,
                                        MipAlpha alpha, MatchCache* matches = nullptr);

// Writes header and levels to `wal_path` through a temporary file. On failure prints the
// error-number report ("open WAL" or "write WAL") and gives false; no partial file remains.
bool write_wal(const std::string& wal_path, const WalHeader& header, const MipChain& levels,
               MessageSink& sink);

}  // namespace walsmith
