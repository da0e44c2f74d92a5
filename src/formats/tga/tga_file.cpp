// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/tga/tga_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/file_load.h"
#include "common/input_file.h"
#include "common/size_limit.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

std::span<const uint8_t> clamped(std::span<const uint8_t> bytes, uint64_t offset, uint64_t count) {
    if (offset >= bytes.size()) {
        return {};
    }
    return bytes.subspan(static_cast<size_t>(offset),
                         static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - offset)));
}

bool stores_true_colour_layout(uint8_t type) {
    return type == kTgaTrueColor || type == kTgaGreyscale;
}

bool is_run_length(uint8_t type) {
    return type == kTgaTrueColorRle || type == kTgaColorMappedRle;
}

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

// `count` copies of the pixel at `value`; the common sizes get loops with a fixed size, which
// the compiler turns into plain stores instead of a library call per pixel.
template <size_t kSize>
void fill_fixed(uint8_t* to, uint64_t count, const uint8_t* value) {
    uint8_t pixel[kSize];
    std::memcpy(pixel, value, kSize);
    for (uint64_t i = 0; i < count; ++i) {
        std::memcpy(to + i * kSize, pixel, kSize);
    }
}

void fill_pixels(uint8_t* to, uint64_t count, unsigned pixel_size, const uint8_t* value) {
    switch (pixel_size) {
        case 3:
            fill_fixed<3>(to, count, value);
            return;
        case 4:
            fill_fixed<4>(to, count, value);
            return;
        default:
            for (uint64_t i = 0; i < count; ++i) {
                std::memcpy(to + i * pixel_size, value, pixel_size);
            }
    }
}

}  // namespace

std::optional<TgaView> parse_tga(std::span<const uint8_t> bytes) {
    if (bytes.size() < kTgaHeaderSize) {
        return std::nullopt;
    }
    std::array<uint8_t, kTgaHeaderSize> head{};
    std::copy_n(bytes.begin(), kTgaHeaderSize, head.begin());
    TgaView view;
    view.header = parse_tga_header(head);
    view.colormap = clamped(bytes, tga_data_offset(view.header), tga_colormap_bytes(view.header));
    const uint64_t image = tga_image_offset(view.header);
    view.image = clamped(bytes, image, bytes.size());
    return view;
}

RleOutcome decode_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                      std::vector<uint8_t>* pixels, RleValues values) {
    if (pixels != nullptr) {
        // Every packet that decodes takes at least 1 + pixel_size bytes and yields at most
        // 128 pixels, so the stream's length bounds what it can fill.
        const uint64_t packets = stream.size() / (uint64_t{pixel_size} + 1);
        const uint64_t reachable = std::min(pixel_count, packets * 128);
        if (!try_resize(*pixels, reachable * pixel_size)) {
            return {RleFault::short_raw_data, 0};
        }
    }
    const auto store = [&](const PixelStretch& stretch) {
        const uint64_t begin = stretch.first * pixel_size;
        const uint64_t end = begin + stretch.count * pixel_size;
        if (end > pixels->size() && !try_resize(*pixels, end)) {
            return false;
        }
        uint8_t* to = pixels->data() + begin;
        if (stretch.repeated) {
            fill_pixels(to, stretch.count, pixel_size, stretch.values);
        } else {
            std::memcpy(to, stretch.values, static_cast<size_t>(end - begin));
        }
        return true;
    };
    const RleOutcome outcome =
        rle_detail::walk_packets(stream, pixel_count, pixel_size, values, pixels != nullptr, store);
    if (outcome.fault == RleFault::none && pixels != nullptr) {
        pixels->resize(static_cast<size_t>(pixel_count * pixel_size));
    }
    return outcome;
}

TgaPixels tga_pixels(const TgaView& tga) {
    TgaPixels result;
    const TgaHeader& header = tga.header;
    const uint64_t count = tga_pixel_count(header);
    const unsigned size = tga_pixel_size(header);
    if (stores_true_colour_layout(header.image_type) || header.image_type == kTgaColorMapped) {
        const uint64_t length = count * size;
        if (tga.image.size() < length) {
            result.outcome = {RleFault::short_raw_data, 0};
        } else {
            result.pixels = tga.image.first(static_cast<size_t>(length));
        }
        return result;
    }
    if (!is_run_length(header.image_type)) {
        result.outcome = {RleFault::short_raw_data, 0};
        return result;
    }
    result.outcome = decode_rle(tga.image, count, size, &result.decoded);
    if (result.outcome.fault == RleFault::none) {
        result.pixels = result.decoded;
    }
    return result;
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
    if (!stores_true_colour_layout(type) && type != kTgaTrueColorRle) {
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

std::string rle_fault_text(const RleFaultTexts& texts, const RleOutcome& outcome,
                           const std::string& path) {
    const char* pattern = nullptr;
    switch (outcome.fault) {
        case RleFault::none:
            return {};
        case RleFault::no_packet_byte:
            pattern = texts.no_packet_byte;
            break;
        case RleFault::run_past_end:
            pattern = texts.run_past_end;
            break;
        case RleFault::short_run_value:
            pattern = texts.short_run_value;
            break;
        case RleFault::short_raw_data:
            pattern = texts.short_raw_data;
            break;
    }
    return format_text(pattern, path.c_str(), static_cast<int>(outcome.packet_pixels));
}

std::optional<uint64_t> tga_colormap_entry(const TgaHeader& header, uint8_t value) {
    if (value < header.colormap_first || value - header.colormap_first >= header.colormap_length) {
        return std::nullopt;
    }
    return uint64_t{value} - header.colormap_first;
}

uint64_t tga_needed_bytes(const TgaHeader& header) {
    const uint64_t count = tga_pixel_count(header);
    const uint64_t value = tga_pixel_size(header);
    uint64_t data = 0;
    switch (header.image_type) {
        case kTgaColorMapped:
        case kTgaTrueColor:
        case kTgaGreyscale:
            data = count * value;
            break;
        case kTgaColorMappedRle:
        case kTgaTrueColorRle:
            data = count * (value + 1);
            break;
        default:
            return kTgaHeaderSize;
    }
    // Twice the size limit covers every stream of an image the converter can hold.
    return tga_image_offset(header) + std::min(data, 2 * kSizeLimit);
}

bool tga_check_reads_data(const TgaHeader& header) {
    return header.image_type == kTgaTrueColorRle;
}

TgaLoad load_tga(const std::string& path, TgaDataWanted wants_data) {
    TgaLoad load;
    auto file = InputFile::open(path, load.error_number);
    if (!file) {
        return load;
    }
    load.opened = true;
    load.file_size = file->size();
    if (!append_from(*file, kTgaHeaderSize, load.bytes) || load.bytes.size() < kTgaHeaderSize) {
        return load;
    }
    std::array<uint8_t, kTgaHeaderSize> head{};
    std::copy_n(load.bytes.begin(), kTgaHeaderSize, head.begin());
    const TgaHeader header = parse_tga_header(head);
    if (wants_data != nullptr && !wants_data(header)) {
        return load;
    }
    const uint64_t needed = tga_needed_bytes(header);
    append_from(*file, needed - kTgaHeaderSize, load.bytes);
    return load;
}

}  // namespace walsmith
