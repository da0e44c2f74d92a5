// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_verdict.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "runs/repair/repair_format.h"

namespace walsmith {

namespace {

// Sorts a loaded TGA into left alone, to be fixed or unusable. The header is judged first, for
// format and then for size, and 8-bit indexed or grey images are settled by it alone. Run-length
// true colour then has its packets walked before the origin bits decide. The filter that tells the
// loader whether to read past the header follows the same conditions, so a change to what the
// verdict or the rewrite reads must be made there too.
bool eight_bit_indexed_or_grey(const TgaHeader& header) {
    return (header.image_type == kTgaColorMapped || header.image_type == kTgaGreyscale) &&
           header.pixel_depth == 8;
}

// One bit is enough: the wanted order, bottom-left and left to right, has both clear.
bool stored_out_of_order(const TgaHeader& header) {
    return (header.descriptor & (kTgaTopLeft | kTgaRightToLeft)) != 0;
}

}  // namespace

// Judges the repaired picture rather than the stored one, as an 8-bit pixel comes out as three or
// four bytes.
bool refuse_too_large(const TgaHeader& header, const std::string& path, MessageSink& sink) {
    const PictureSize size = repaired_picture_size(header);
    if (within_size_limit(size)) {
        return false;
    }
    sink.err(
        format_text("Skipping %s: too large: %s\n", path.c_str(), size_limit_reason(size).c_str()));
    return true;
}

// Run-length true colour is read even when its order is right, because the verdict walks its
// packets. Plain true colour in the right order needs no data at all.
bool repair_reads_data(const TgaHeader& header) {
    return repair_format_supported(header) && within_size_limit(repaired_picture_size(header)) &&
           (eight_bit_indexed_or_grey(header) || stored_out_of_order(header) ||
            header.image_type == kTgaTrueColorRle);
}

RepairVerdict tga_needs_fix(const TgaLoad& load, const std::string& path, MessageSink& sink) {
    // No line is printed here, and the repair run counts the file neither as fixed nor as failed.
    if (!load.opened) {
        return RepairVerdict::left_alone;
    }
    const auto tga = parse_tga(load.bytes);
    if (!tga) {
        sink.err(format_text("Error: %s truncated (cannot read header)\n", path.c_str()));
        return RepairVerdict::unusable;
    }
    const TgaHeader& header = tga->header;
    if (!repair_format_supported(header)) {
        sink.err(format_text("Skipping %s: unsupported format (type %d, depth %d)\n", path.c_str(),
                             header.image_type, header.pixel_depth));
        return RepairVerdict::unusable;
    }
    if (refuse_too_large(header, path, sink)) {
        return RepairVerdict::unusable;
    }
    if (eight_bit_indexed_or_grey(header)) {
        return RepairVerdict::needs_fix;
    }
    // The packet bytes must be there; values cut short are the rewrite's to report, and the
    // origin and column order still decide.
    if (header.image_type == kTgaTrueColorRle) {
        // With no output buffer and the values stepped over, this only follows the packets, so no
        // memory for the picture is needed. A fault other than the two tested below falls through
        // to the order check.
        const RleOutcome outcome =
            decode_rle(tga->image, tga_pixel_count(header), tga_pixel_size(header), nullptr,
                       RleValues::stepped_over);
        if (outcome.fault == RleFault::no_packet_byte) {
            sink.err(format_text("Skipping %s: truncated RLE stream\n", path.c_str()));
            return RepairVerdict::unusable;
        }
        if (outcome.fault == RleFault::run_past_end) {
            sink.err(
                format_text("Skipping %s: corrupt RLE packet (invalid run count %u)\n"
                            "Please open and re-save this file in an image editor to repair it.\n",
                            path.c_str(), outcome.packet_pixels));
            return RepairVerdict::unusable;
        }
    }
    // Compression alone is no reason to rewrite: an intact run-length image in the right order is
    // left alone.
    return stored_out_of_order(header) ? RepairVerdict::needs_fix : RepairVerdict::left_alone;
}

RepairVerdict tga_needs_fix(const std::string& path, MessageSink& sink) {
    return tga_needs_fix(load_tga(path, repair_reads_data), path, sink);
}

}  // namespace walsmith
