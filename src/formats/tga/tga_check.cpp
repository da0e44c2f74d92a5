// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/tga/tga_check.h"

#include <algorithm>
#include <array>

namespace walsmith {

namespace {

// An image type 1 or 9 as a conversion with -indexed takes it: depth and colour map, then
// the checks of true colour (origin, size or stream), then every value the bytes hold.
TgaVerdict check_colour_mapped(const TgaView& tga, std::optional<uint64_t> file_size) {
    const TgaHeader& header = tga.header;
    if (header.pixel_depth != 8) {
        return verdict_of(TgaCheck::unsupported_depth);
    }
    if (header.colormap_type != 1 || header.colormap_length == 0 ||
        (header.colormap_entry_size != 24 && header.colormap_entry_size != 32)) {
        return verdict_of(TgaCheck::unsupported_colour_map);
    }
    if ((header.descriptor & kTgaTopLeft) != 0) {
        return verdict_of(TgaCheck::top_left);
    }
    if ((header.descriptor & kTgaRightToLeft) != 0) {
        return verdict_of(TgaCheck::right_to_left);
    }
    std::array<bool, 256> named{};
    for (unsigned value = 0; value < named.size(); ++value) {
        named[value] = tga_colormap_entry(header, static_cast<uint8_t>(value)).has_value();
    }
    bool outside = false;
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
    if (tga.colormap.size() < tga_colormap_bytes(header)) {
        TgaVerdict truncated = verdict_of(TgaCheck::truncated);
        truncated.expected_size = tga_image_offset(header) + plain_pixels;
        return truncated;
    }
    if (header.image_type == kTgaColorMappedRle) {
        const RleOutcome outcome = visit_rle(tga.image, count, 1, values_named);
        if (outcome.fault != RleFault::none) {
            TgaVerdict broken = verdict_of(TgaCheck::broken_stream);
            broken.stream = outcome;
            return broken;
        }
    } else {
        const uint64_t expected = tga_image_offset(header) + plain_pixels;
        if (file_size && *file_size < expected) {
            TgaVerdict truncated = verdict_of(TgaCheck::truncated);
            truncated.expected_size = expected;
            return truncated;
        }
        const uint64_t present = std::min<uint64_t>(count, tga.image.size());
        values_named(PixelStretch{0, present, false, tga.image.data()});
    }
    return outside ? verdict_of(TgaCheck::value_outside_map) : TgaVerdict{};
}

}  // namespace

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
    if (!tga_is_plain_colour(header) && type != kTgaTrueColorRle) {
        return verdict_of(TgaCheck::unsupported_type);
    }
    if (type != kTgaTrueColorRle && header.pixel_depth != 24 && header.pixel_depth != 32) {
        return verdict_of(TgaCheck::unsupported_depth);
    }
    if ((header.descriptor & kTgaTopLeft) != 0) {
        return verdict_of(TgaCheck::top_left);
    }
    if ((header.descriptor & kTgaRightToLeft) != 0) {
        return verdict_of(TgaCheck::right_to_left);
    }
    if (type == kTgaTrueColorRle) {
        const RleOutcome outcome =
            decode_rle(tga->image, tga_pixel_count(header), tga_pixel_size(header), nullptr);
        if (outcome.fault == RleFault::none) {
            return {};
        }
        TgaVerdict broken = verdict_of(TgaCheck::broken_stream);
        broken.stream = outcome;
        return broken;
    }
    const uint64_t expected =
        tga_image_offset(header) + tga_pixel_count(header) * header.pixel_depth / 8;
    if (file_size && *file_size < expected) {
        TgaVerdict truncated = verdict_of(TgaCheck::truncated);
        truncated.expected_size = expected;
        return truncated;
    }
    return {};
}

bool tga_check_reads_data(const TgaHeader& header, ColourMapped mapped) {
    return header.image_type == kTgaTrueColorRle ||
           (mapped == ColourMapped::accepted && tga_is_colour_mapped(header));
}

}  // namespace walsmith
