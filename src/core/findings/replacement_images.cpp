// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/replacement_images.h"

#include "common/text_format.h"
#include "formats/wal/wal_file.h"

namespace walsmith {

// Decides whether an image can stand in for a WAL and reports one that fits badly.
// drawable_wal_header supplies the WAL's sides, and check_replacement_image compares an image's
// sides with them, giving at most one finding. Other parse faults do not stop the header from
// being used, since only its sides matter here.
std::optional<WalHeader> drawable_wal_header(std::span<const uint8_t> wal_bytes) {
    const WalParse parse = parse_wal(wal_bytes);
    if (parse.fault == WalFault::short_header || parse.fault == WalFault::zero_size ||
        parse.fault == WalFault::too_large) {
        return std::nullopt;
    }
    return wal_header_of(wal_bytes);
}

void check_replacement_image(const std::string& path, uint32_t width, uint32_t height,
                             const WalHeader& wal, std::vector<Finding>& findings) {
    if (width == 0 || height == 0) {
        return;
    }
    const std::string sizes =
        format_text("is %ux%u, its WAL %ux%u", width, height, wal.width, wal.height);
    // One short side is enough: 512x32 over a 64x64 WAL counts as smaller.
    if (width < wal.width || height < wal.height) {
        findings.push_back(
            {FindingCode::image_smaller, path, 0,
             sizes + ": engines draw an image in place of its WAL only when it is at least as "
                     "large, so they ignore this one"});
    } else if (uint64_t{width} * wal.height != uint64_t{height} * wal.width) {
        // Cross products compare the proportions without rounding: 256x128 over 64x32 gives 8192
        // on both sides. They are taken in 64 bits because 32 could wrap.
        findings.push_back(
            {FindingCode::image_aspect, path, 0,
             sizes + ": engines stretch an image drawn in place of its WAL over the WAL's "
                     "texture coordinates, so this one shows out of proportion; give it the "
                     "WAL's proportions"});
    }
}

}  // namespace walsmith
