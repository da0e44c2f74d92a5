// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/tga/tga_check.h"

#include <algorithm>
#include <array>

namespace walsmith {

namespace {

// The refusal of an image stored top row first or right to left, nothing for one stored as
// the converter reads it.
std::optional<TgaVerdict> orientation_verdict(const TgaHeader& header) {
    // An image with both bits set (descriptor 0x30) is reported as top_left, because this test
    // comes first.
    if ((header.descriptor & kTgaTopLeft) != 0) {
        return verdict_of(TgaCheck::top_left);
    }
    if ((header.descriptor & kTgaRightToLeft) != 0) {
        return verdict_of(TgaCheck::right_to_left);
    }
    return std::nullopt;
}

// The size counts from the first byte of the file, header included, so it compares directly with
// `file_size`.
TgaVerdict truncated_at(uint64_t expected_size) {
    TgaVerdict truncated = verdict_of(TgaCheck::truncated);
    truncated.expected_size = expected_size;
    return truncated;
}

TgaVerdict too_large(const PictureSize& size) {
    TgaVerdict verdict = verdict_of(TgaCheck::too_large);
    verdict.size = size;
    return verdict;
}

TgaVerdict broken_by(const RleOutcome& outcome) {
    TgaVerdict broken = verdict_of(TgaCheck::broken_stream);
    broken.stream = outcome;
    return broken;
}

// An image type 1 or 9 as a conversion with -indexed takes it: depth and colour map, then
// the checks of true colour (origin, size or stream), then every value the bytes hold.
TgaVerdict check_colour_mapped(const TgaView& tga, std::optional<uint64_t> file_size) {
    const TgaHeader& header = tga.header;
    // The rest relies on one byte per value: `named` has a slot for each of the 256 byte values,
    // and the packets are walked with a pixel size of 1.
    if (header.pixel_depth != 8) {
        return verdict_of(TgaCheck::unsupported_depth);
    }
    if (header.colormap_type != 1 || header.colormap_length == 0 ||
        (header.colormap_entry_size != 24 && header.colormap_entry_size != 32)) {
        return verdict_of(TgaCheck::unsupported_colour_map);
    }
    if (const PictureSize size = tga_picture_size(header, ColourMapped::accepted);
        !within_size_limit(size)) {
        return too_large(size);
    }
    if (const auto turned = orientation_verdict(header)) {
        return *turned;
    }
    // The map lookup is done once per possible byte, so the pixel loop only indexes a table. With
    // a first index of 16 and 32 entries, slots 16 to 47 are true.
    std::array<bool, 256> named{};
    for (unsigned value = 0; value < named.size(); ++value) {
        named[value] = tga_colormap_entry(header, static_cast<uint8_t>(value)).has_value();
    }
    bool outside = false;
    // A run stores its value once, so only one byte may be read however large its count. Returning
    // true even for an unnamed value keeps the walk going, so a fault later in the stream is
    // reported in preference to value_outside_map.
    const auto values_named = [&](const PixelStretch& stretch) {
        const uint64_t values = stretch.repeated ? 1 : stretch.count;
        for (uint64_t i = 0; i < values; ++i) {
            outside = outside || !named[stretch.values[i]];
        }
        return true;
    };
    const uint64_t count = tga_pixel_count(header);
    // The map's entries are the colours: it must be there whole, whatever the pixels need.
    const uint64_t plain_pixels = header.image_type == kTgaColorMapped ? count : 0;
    // The header cannot tell how long a run-length stream is, so for type 9 this ends at the map.
    // A 4 x 4 image with no ID field and 256 entries of 24 bits gives 18 + 768 + 16 = 802 for type
    // 1, and 786 for type 9.
    const uint64_t expected = tga_image_offset(header) + plain_pixels;
    if (tga.colormap.size() < tga_colormap_bytes(header)) {
        return truncated_at(expected);
    }
    if (header.image_type == kTgaColorMappedRle) {
        const RleOutcome outcome = visit_rle(tga.image, count, 1, values_named);
        if (outcome.fault != RleFault::none) {
            return broken_by(outcome);
        }
    } else {
        if (file_size && *file_size < expected) {
            return truncated_at(expected);
        }
        // The view may be shorter than the picture, or run on past it to the end of the bytes; the
        // smaller count keeps the loop inside both.
        const uint64_t present = std::min<uint64_t>(count, tga.image.size());
        values_named(PixelStretch{0, present, false, tga.image.data()});
    }
    return outside ? verdict_of(TgaCheck::value_outside_map) : TgaVerdict{};
}

}  // namespace

PictureSize tga_picture_size(const TgaHeader& header, ColourMapped mapped) {
    // A colour-mapped picture is measured by the four-byte colours its indices become, not by the
    // one byte each index takes in the file.
    const bool painted = mapped == ColourMapped::accepted && tga_is_colour_mapped(header);
    return picture_size(header.width, header.height, painted ? 4 : tga_pixel_size(header));
}

TgaVerdict check_tga(const std::optional<TgaView>& tga, std::optional<uint64_t> file_size,
                     ColourMapped mapped) {
    if (!tga) {
        return verdict_of(TgaCheck::no_header);
    }
    const TgaHeader& header = tga->header;
    const uint8_t type = header.image_type;
    if (tga_is_colour_mapped(header) && mapped == ColourMapped::accepted) {
        return check_colour_mapped(*tga, file_size);
    }
    // Types 1 and 9 also end here when `mapped` is refused.
    if (!tga_is_plain_colour(header) && type != kTgaTrueColorRle) {
        return verdict_of(TgaCheck::unsupported_type);
    }
    // Greyscale passes the type test above but needs 24 or 32 bits like true colour, so an 8-bit
    // type 3 image is refused here.
    if (type != kTgaTrueColorRle && header.pixel_depth != 24 && header.pixel_depth != 32) {
        return verdict_of(TgaCheck::unsupported_depth);
    }
    if (const PictureSize size = tga_picture_size(header); !within_size_limit(size)) {
        return too_large(size);
    }
    if (const auto turned = orientation_verdict(header)) {
        return *turned;
    }
    if (type == kTgaTrueColorRle) {
        // With no buffer given, decode_rle only walks the packets and stores no pixels.
        const RleOutcome outcome =
            decode_rle(tga->image, tga_pixel_count(header), tga_pixel_size(header), nullptr);
        return outcome.fault == RleFault::none ? TgaVerdict{} : broken_by(outcome);
    }
    // A 640 x 480 image of 24 bits with no ID field or map needs 18 + 307200 * 24 / 8 = 921618
    // bytes. A longer file is accepted.
    const uint64_t expected =
        tga_image_offset(header) + tga_pixel_count(header) * header.pixel_depth / 8;
    if (file_size && *file_size < expected) {
        return truncated_at(expected);
    }
    return {};
}

// This mirrors the branches of check_tga and has to change with them.
bool tga_check_reads_data(const TgaHeader& header, ColourMapped mapped) {
    return header.image_type == kTgaTrueColorRle ||
           (mapped == ColourMapped::accepted && tga_is_colour_mapped(header));
}

}  // namespace walsmith
