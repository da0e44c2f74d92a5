// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/source/source_kind.h"

namespace walsmith {

// The TGA's row of the source kinds (source_kind.h): a file read no further than its header
// says, the conversion gate's verdict before any pixel is decoded, pixels read where they lie
// (a run-length image's decoded, a colour-mapped one's painted from its map with -indexed).

std::optional<PictureSides> tga_sides(std::span<const uint8_t> head);
std::optional<PictureMemory> tga_memory(std::span<const uint8_t> head, bool indexed);
SourceFile load_tga_source(const std::string& path, SourceReading reading,
                           const BeforeRest& before_rest);
bool gate_tga_source(const SourceFile& file, bool indexed, MessageSink& sink);
SourceDecode decode_tga_source(const std::string& path, std::span<const uint8_t> bytes,
                               std::vector<uint8_t>* owned, bool indexed, MessageSink& sink);
SourceCheck check_tga_source(const SourceFile& file, bool indexed);

// The same of a TGA its caller has read already, from what it read: the gate's verdict (by the
// mapping the caller read it with) and, for one the gate accepts, its pixels as stored (a
// run-length image's decoded) or its picture read by its indices (a colour-mapped one); what
// it does not hold (a picture too large to hold) is read from the file's bytes.
struct DecodedTga {
    TgaVerdict verdict;
    std::optional<std::span<const uint8_t>> stored_pixels;
    const SourceImage* indexed = nullptr;
};
SourceCheck check_decoded_tga(const SourceFile& file, const DecodedTga& decoded);

}  // namespace walsmith
