// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/conversion/conversion_plan.h"
#include "core/findings/finding.h"
#include "formats/wal/wal_file.h"

namespace walsmith {

// Every engine's GL renderer draws index 255 as a hole. A 255 is a hole the texture asked for
// where the converter reads its source as transparent, at level 0 and in the mip levels its
// holes make; anywhere else it is an opaque pixel's colour, drawn as a hole all the same.

// How a texture's levels use index 255, level by level in WAL order.
struct Index255Use {
    std::array<uint64_t, kMipLevels> holes{};   // 255 where the source is transparent
    std::array<uint64_t, kMipLevels> colour{};  // 255 where it is opaque
    std::array<uint64_t, kMipLevels> pixels{};  // all pixels of the level

    uint64_t mip_colour() const { return colour[1] + colour[2] + colour[3]; }
    bool has_colour() const { return colour[0] + mip_colour() > 0; }
};

// A texture's source as the checks read it: the whole file, and its folder's textureinfo.ini;
// and its picture as the conversion reads it, when the caller has decoded it already.
struct CheckedSource {
    std::string path;
    const SourceKind* kind = nullptr;  // never null
    std::span<const uint8_t> bytes;
    const FolderIni& ini;
    const SourceImage* image = nullptr;
};

// Sources of more pixels than this (8192 x 8192, a high-resolution source of a 4096 x 4096
// WAL) are not converted for the finding: a picture that large would cost the check seconds
// and gigabytes, and no game draws such a texture.
inline constexpr uint64_t kLargestCheckedSource = uint64_t{1} << 26;

// The levels of a WAL (`wal`) by its source converted by `context`, whose holes tell which of
// the WAL's 255s are holes. A WAL without 255 needs no conversion. Nothing when the source
// does not convert, or not to the WAL's sides (another -scale, another picture), or is larger
// than kLargestCheckedSource.
std::optional<Index255Use> wal_index255_use(const WalView& wal, const CheckedSource& source,
                                            const ConversionContext& context);

// The levels a conversion by `context` would make of the source; nothing when it does not
// convert or is larger than kLargestCheckedSource.
std::optional<Index255Use> converted_index255_use(const CheckedSource& source,
                                                  const ConversionContext& context);

// Where the finding's 255s come from: the texture's WAL, or a conversion of its source before
// it has one (`converter` names the command, "walsmith" or "walsmith -png").
struct Index255Origin {
    bool converted = false;
    const char* converter = "walsmith";
    const char* source_kind = "TGA";
};

// The finding on a texture whose opaque pixels have index 255 (none when they have not): the
// file at `path` is its WAL, or its source for a conversion's.
void check_index255(const std::string& path, const Index255Use& use, const Index255Origin& origin,
                    std::vector<Finding>& findings);

}  // namespace walsmith
