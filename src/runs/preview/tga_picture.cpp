// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/tga_picture.h"

#include <cstring>

#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/conversion/conversion_plan.h"
#include "core/conversion/tga_gate.h"
#include "core/source/source_image.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/texture_measures.h"
#include "runs/preview/thumbnail.h"

namespace walsmith {

namespace {

bool is_grey(const TgaHeader& header) {
    return header.image_type == kTgaGreyscale && tga_pixel_size(header) <= 2;
}

// One stored pixel as red, green, blue, alpha.
void decode_pixel(const TgaHeader& header, const uint8_t* px, uint8_t* rgba) {
    const unsigned size = tga_pixel_size(header);
    if (is_grey(header)) {
        rgba[0] = rgba[1] = rgba[2] = px[0];
        rgba[3] = size == 2 ? px[1] : 255;
    } else if (size == 2) {
        // 5 bits each of red, green and blue, little-endian; the top bit is not alpha in
        // practice, so the picture is shown opaque.
        const unsigned v = px[0] | (px[1] << 8);
        const auto widen = [](unsigned five) {
            return static_cast<uint8_t>((five << 3) | (five >> 2));
        };
        rgba[0] = widen((v >> 10) & 31);
        rgba[1] = widen((v >> 5) & 31);
        rgba[2] = widen(v & 31);
        rgba[3] = 255;
    } else {
        rgba[0] = px[2];
        rgba[1] = px[1];
        rgba[2] = px[0];
        rgba[3] = size == 4 ? px[3] : 255;
    }
}

// Stored colour rows (BGR or BGRA) as shown, the common case, without a test per pixel.
template <unsigned Size, unsigned Channels>
void colour_row(const uint8_t* stored, uint32_t width, bool mirrored, uint8_t* out) {
    for (uint32_t column = 0; column < width; ++column) {
        const uint32_t x = mirrored ? width - 1 - column : column;
        const uint8_t* px = stored + uint64_t{column} * Size;
        uint8_t* to = out + uint64_t{x} * Channels;
        to[0] = px[2];
        to[1] = px[1];
        to[2] = px[0];
        if constexpr (Channels == 4) {
            to[3] = Size == 4 ? px[3] : 255;
        }
    }
}

std::string read_problem(const TgaHeader& header, RleFault fault) {
    if (header.image_type == kTgaTrueColorRle && fault != RleFault::short_raw_data) {
        return "TGA run-length data is damaged";
    }
    return "TGA pixel data is cut short";
}

// Why a loaded file shows nothing: it has no header, or its picture is past the size limit
// (by the rule of the conversion, which reads it by its indices with `mapped` accepted).
std::optional<std::string> unread_reason(const TgaLoad& load, const std::optional<TgaView>& tga,
                                         ColourMapped mapped) {
    if (!load.opened) {
        return "cannot open TGA: " + system_error_text(load.error_number);
    }
    if (!tga) {
        return "TGA header is cut short";
    }
    if (const PictureSize size = tga_picture_size(tga->header, mapped); !within_size_limit(size)) {
        return "too large: " + size_limit_reason(size);
    }
    return std::nullopt;
}

// Why pixels of this layout are not shown.
std::optional<std::string> unshown_reason(const TgaHeader& header) {
    if (header.image_type != kTgaTrueColor && header.image_type != kTgaGreyscale &&
        header.image_type != kTgaTrueColorRle) {
        return format_text("TGA image type %d is not shown", header.image_type);
    }
    if (!tga_pixels_shown(header)) {
        return format_text("%d-bit TGA pixels are not shown", header.pixel_depth);
    }
    return std::nullopt;
}

// The picture in full, then its colour difference from level 0.
void show_in_full(const TgaView& tga, const std::string& file, const std::optional<Level0>& level0,
                  const Palette& palette, PictureFolder& folder, SourcePicture& shown) {
    const TgaHeader& header = tga.header;
    const TgaPixels read = tga_pixels(tga);
    if (read.outcome.fault != RleFault::none) {
        // The decoder says cut short when it cannot have the memory; the stream itself tells.
        const bool intact =
            header.image_type == kTgaTrueColorRle &&
            decode_rle(tga.image, tga_pixel_count(header), tga_pixel_size(header), nullptr).fault ==
                RleFault::none;
        shown.notes.push_back(intact
                                  ? "TGA not shown: not enough memory for its pixels"
                                  : "TGA not shown: " + read_problem(header, read.outcome.fault));
        return;
    }
    const ShownRows rows{header.width, header.height, tga_has_transparency(header, read.pixels),
                         [&](uint32_t y, unsigned channels, uint8_t* out) {
                             tga_shown_row(header, read.pixels, y, channels, out);
                         }};
    shown.picture = write_whole_picture(rows, file, folder);
    if (level0) {
        shown.difference = rows_difference(rows, *level0, palette);
    }
}

// How far level 0 lies from the TGA reduced `factor` times, as the converter reads it: nothing
// for one it refuses.
std::optional<PictureDifference> reduced_tga_difference(const TgaLoad& load, uint32_t factor,
                                                        const Level0& level0,
                                                        const Palette& palette) {
    if (gate_verdict(load).check != TgaCheck::accepted) {
        return std::nullopt;
    }
    BufferSink unheard;
    const auto image = tga_source_image("", load.bytes, false, unheard);
    if (!image) {
        return std::nullopt;
    }
    return reduced_difference(*image, factor, level0, palette);
}

// Only a reduced copy, made as the pixels stream from the file's bytes.
void show_reduced(const TgaView& tga, const std::string& file, PictureFolder& folder,
                  SourcePicture& shown) {
    const TgaHeader& header = tga.header;
    const uint32_t width = header.width;
    const uint32_t height = header.height;
    const unsigned size = tga_pixel_size(header);
    const bool top_first = (header.descriptor & kTgaTopLeft) != 0;
    const bool mirrored = (header.descriptor & kTgaRightToLeft) != 0;
    ThumbnailMaker reduced(width, height);
    std::vector<uint8_t> part(uint64_t{width} * 4);
    const auto add = [&](const PixelStretch& stretch) {
        uint64_t index = stretch.first;
        uint64_t left = stretch.count;
        const uint8_t* values = stretch.values;
        while (left > 0) {
            const auto stored_row = static_cast<uint32_t>(index / width);
            const auto column = static_cast<uint32_t>(index % width);
            const auto count = static_cast<uint32_t>(std::min<uint64_t>(left, width - column));
            const uint32_t y = top_first ? stored_row : height - 1 - stored_row;
            const uint32_t x = mirrored ? width - column - count : column;
            if (stretch.repeated) {
                uint8_t rgba[4];
                decode_pixel(header, values, rgba);
                reduced.add_run(y, x, rgba, count);
            } else {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint32_t at = mirrored ? count - 1 - i : i;
                    decode_pixel(header, values + uint64_t{i} * size, &part[uint64_t{at} * 4]);
                }
                reduced.add_pixels(y, x, part.data(), count, 4);
                values += uint64_t{count} * size;
            }
            index += count;
            left -= count;
        }
        return true;
    };
    const RleOutcome outcome = visit_tga_pixels(tga, add);
    if (outcome.fault != RleFault::none) {
        shown.notes.push_back("TGA not shown: " + read_problem(header, outcome.fault));
        return;
    }
    if (folder.write(file, reduced.finish())) {
        shown.picture = PictureLink{file, width, height, 0, 0, width, height};
    }
}

}  // namespace

bool tga_pixels_shown(const TgaHeader& header) {
    const unsigned size = tga_pixel_size(header);
    return size >= 1 && size <= 4 && (size > 1 || header.image_type == kTgaGreyscale);
}

void tga_shown_row(const TgaHeader& header, std::span<const uint8_t> pixels, uint32_t y,
                   unsigned channels, uint8_t* out) {
    const uint32_t width = header.width;
    const unsigned size = tga_pixel_size(header);
    const bool top_first = (header.descriptor & kTgaTopLeft) != 0;
    const bool mirrored = (header.descriptor & kTgaRightToLeft) != 0;
    const uint32_t stored_row = top_first ? y : header.height - 1 - y;
    const uint8_t* stored = pixels.data() + uint64_t{stored_row} * width * size;
    if (!is_grey(header) && (size == 3 || size == 4)) {
        const auto row = size == 3 ? (channels == 3 ? colour_row<3, 3> : colour_row<3, 4>)
                                   : (channels == 3 ? colour_row<4, 3> : colour_row<4, 4>);
        row(stored, width, mirrored, out);
        return;
    }
    for (uint32_t column = 0; column < width; ++column) {
        const uint32_t x = mirrored ? width - 1 - column : column;
        uint8_t rgba[4];
        decode_pixel(header, stored + uint64_t{column} * size, rgba);
        std::memcpy(out + uint64_t{x} * channels, rgba, channels);
    }
}

bool tga_has_transparency(const TgaHeader& header, std::span<const uint8_t> pixels) {
    const unsigned size = tga_pixel_size(header);
    const bool alpha = size == 4 || (size == 2 && is_grey(header));
    if (!alpha) {
        return false;
    }
    for (size_t i = size - 1; i < pixels.size(); i += size) {
        if (pixels[i] != 255) {
            return true;
        }
    }
    return false;
}

std::optional<RgbaImage> tga_to_rgba(const TgaHeader& header, std::span<const uint8_t> pixels) {
    if (!tga_pixels_shown(header) ||
        pixels.size() != tga_pixel_count(header) * tga_pixel_size(header)) {
        return std::nullopt;
    }
    RgbaImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixels.resize(rgba_pixel_count(image) * 4);
    for (uint32_t y = 0; y < image.height; ++y) {
        tga_shown_row(header, pixels, y, 4, &image.pixels[uint64_t{y} * image.width * 4]);
    }
    return image;
}

SourcePicture show_tga(const TgaLoad& load, const std::string& file,
                       const std::optional<Level0>& level0, const Palette& palette,
                       PictureFolder& folder, uint64_t largest_full, bool indexed) {
    SourcePicture shown;
    const auto tga = load.opened ? parse_tga(load.bytes) : std::nullopt;
    const ColourMapped mapped = indexed ? ColourMapped::accepted : ColourMapped::refused;
    if (const auto reason = unread_reason(load, tga, mapped)) {
        shown.notes.push_back("TGA not shown: " + *reason);
        return shown;
    }
    if (indexed && tga_is_colour_mapped(tga->header) &&
        gate_verdict(load, ColourMapped::accepted).check == TgaCheck::accepted) {
        // As the converter reads it: its colour map's colours, index 255 transparent.
        const auto image = indexed_tga_image(*tga);
        if (!image) {
            shown.notes.push_back("TGA not shown: not enough memory for its pixels");
            return shown;
        }
        shown.indexed = true;
        show_source_image(*image, "TGA", file, level0, palette, folder, largest_full, shown);
        return shown;
    }
    const TgaHeader& header = tga->header;
    if (const auto reason = unshown_reason(header)) {
        shown.notes.push_back("TGA not shown: " + *reason);
        return shown;
    }
    shown.size = std::array<uint32_t, 2>{header.width, header.height};
    const uint64_t count = tga_pixel_count(header);
    if (count == 0) {
        return shown;
    }
    const bool fits = level0 && level0->width == header.width && level0->height == header.height;
    if (level0 && !fits) {
        const auto factor = scale_factor(header.width, header.height, *level0);
        if (factor && count <= largest_full) {
            shown.difference = reduced_tga_difference(load, *factor, *level0, palette);
        }
        shown.scale = shown.difference ? *factor : 1;
        shown.notes.push_back(
            size_note("TGA", header.width, header.height, *level0, shown.difference ? *factor : 0));
    }
    if (count <= largest_full) {
        show_in_full(*tga, file, fits ? level0 : std::nullopt, palette, folder, shown);
        return shown;
    }
    shown.notes.push_back(format_text(
        "TGA shown reduced only: its %llu pixels are more than the %llu shown in full",
        static_cast<unsigned long long>(count), static_cast<unsigned long long>(largest_full)));
    if (fits) {
        shown.notes.push_back("colour error not measured: the TGA is too large");
    }
    show_reduced(*tga, file, folder, shown);
    return shown;
}

}  // namespace walsmith
