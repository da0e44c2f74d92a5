// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/source/source_kind.h"

namespace walsmith {

// The PNG's row of the source kinds (source_kind.h): a file read whole, up to the size
// limit, whose decoder is its gate, each fault a phrase of the decoder's own.

std::optional<PictureSides> png_sides(std::span<const uint8_t> head);
std::optional<PictureMemory> png_memory(std::span<const uint8_t> head, bool indexed);
SourceFile load_png_source(const std::string& path, SourceReading reading,
                           const BeforeRest& before_rest);
bool gate_png_source(const SourceFile& file, bool indexed, MessageSink& sink);
SourceDecode decode_png_source(const std::string& path, std::span<const uint8_t> bytes,
                               std::vector<uint8_t>* owned, bool indexed, MessageSink& sink);
SourceCheck check_png_source(const SourceFile& file, bool indexed);

}  // namespace walsmith
