// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_source.h"

#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/source/tga_gate.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_check.h"
#include "runs/preview/tga_picture.h"

namespace walsmith {

namespace {

// Turns one loaded source file into what the preview draws and measures: rows of pixels, a size,
// the picture the converter would work from, and a plain reason where one of these is lacking.
// read_preview_source chooses the path by kind, TGA through the gate and its own decoding, other
// kinds through the decoder of their kind. Both fill a PreviewSource, which converted_picture and
// source_checks are asked about afterwards. The rows view pixels without owning them, so the
// storage behind them must live as long as they are used.
bool has_alpha_below_255(const SourceImage& image) {
    if (image.pixel_size != 4) {
        return false;
    }
    // Alpha is the fourth byte of each pixel, so the bytes tested are 3, 7, 11 and so on.
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            return true;
        }
    }
    return false;
}

std::string too_many_pixels(uint64_t count, uint64_t largest_full) {
    return format_text("its %llu pixels are more than the %llu shown in full",
                       static_cast<unsigned long long>(count),
                       static_cast<unsigned long long>(largest_full));
}

// Why a loaded file shows nothing: it has no header, or its picture is past the size limit
// (by the rule of the conversion, which reads it by its indices with `mapped` accepted).
std::optional<std::string> unread_reason(const TgaLoad& load, const std::optional<TgaView>& tga,
                                         ColourMapped mapped) {
    // Tested before the header, because a file that did not open has no parsed header either and
    // would be reported as cut short.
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
    // The type is judged before the depth, so a run-length coded colour-mapped file (type 9) that
    // was not read by its indices is reported by its type, whatever its depth.
    if (header.image_type != kTgaTrueColor && header.image_type != kTgaGreyscale &&
        header.image_type != kTgaTrueColorRle) {
        return format_text("TGA image type %d is not shown", header.image_type);
    }
    if (!tga_pixels_shown(header)) {
        return format_text("%d-bit TGA pixels are not shown", header.pixel_depth);
    }
    return std::nullopt;
}

// The stored pixels of a true-colour or greyscale TGA decoded, as its rows are shown.
void decode_shown_tga(const TgaView& tga, PreviewSource& source) {
    const TgaHeader& header = tga.header;
    source.tga_pixels = tga_pixels(tga);
    // Only a run-length coded stream is gone through a second time, without an output buffer. For
    // the other types `intact` is false and the fault itself gives the reason.
    if (source.tga_pixels.outcome.fault != RleFault::none) {
        // The decoder says cut short when it cannot have the memory; the stream itself tells.
        const bool intact =
            header.image_type == kTgaTrueColorRle &&
            decode_rle(tga.image, tga_pixel_count(header), tga_pixel_size(header), nullptr).fault ==
                RleFault::none;
        source.not_decoded =
            intact ? "TGA not shown: not enough memory for its pixels"
                   : "TGA not shown: " + tga_read_problem(header, source.tga_pixels.outcome.fault);
        // Leaves `rows` empty, which convert_tga later reads as the sign that decoding failed.
        return;
    }
    const std::span<const uint8_t> pixels = source.tga_pixels.pixels;
    // The row function copies the header and the span, not the pixels, which stay in
    // `source.tga_pixels`.
    source.rows = ShownRows{header.width, header.height, tga_has_transparency(header, pixels),
                            [header, pixels](uint32_t y, unsigned channels, uint8_t* out) {
                                tga_shown_row(header, pixels, y, channels, out);
                            }};
}

// The converter's picture of an accepted TGA, from what was decoded to show it: a colour-mapped
// one read by its indices is that picture already, and a true-colour one of 24 or 32 bits
// (which the gate accepts only stored bottom row first, left to right) has the conversion's own
// layout. Else why the modes have no picture.
void convert_tga(const std::optional<TgaView>& tga, uint64_t largest_full, PreviewSource& source) {
    // Needs `source.verdict` to be set already. A greyscale TGA of 8 bits ends here even when its
    // rows can be shown, so being shown and being converted are separate answers.
    if (!tga || source.verdict->check != TgaCheck::accepted ||
        (!tga_is_colour_mapped(tga->header) && tga->header.pixel_depth != 24 &&
         tga->header.pixel_depth != 32)) {
        source.unconverted = "the converter refuses this TGA";
        return;
    }
    const uint64_t count = tga_pixel_count(tga->header);
    if (count == 0) {
        source.unconverted = "the TGA has no pixels";
        return;
    }
    // Must come before the test for missing rows: a picture past this limit was never decoded, and
    // would otherwise be blamed on memory.
    if (count > largest_full) {
        source.unconverted = too_many_pixels(count, largest_full);
        return;
    }
    if (tga_is_colour_mapped(tga->header)) {
        // read_tga_source has already tried to build this picture, so nothing is decoded here.
        if (!source.tga_image) {
            source.unconverted = "not enough memory for the TGA's pixels";
        }
        return;
    }
    // The gate read the stream whole: only memory can have failed.
    if (!source.rows) {
        source.unconverted = "not enough memory for the TGA's pixels";
        return;
    }
    // Fills the same member as an indexed picture does, but `source.indexed` stays false, and
    // source_checks tells the two apart by it.
    SourceImage& image = source.tga_image.emplace();
    image.width = tga->header.width;
    image.height = tga->header.height;
    image.pixel_size = tga_pixel_size(tga->header);
    image.pixels = source.tga_pixels.pixels;
}

}  // namespace

// The rows returned view the pixels of `image`, so it must outlive them. Whether there is
// transparency is settled once here, by a scan that stops at the first alpha below 255.
ShownRows image_rows(const SourceImage& image) {
    const uint32_t width = image.width;
    const uint32_t height = image.height;
    const unsigned size = image.pixel_size;
    const std::span<const uint8_t> pixels = image.pixels;
    const auto row = [=](uint32_t y, unsigned channels, uint8_t* out) {
        // Stored rows run from the bottom up, while `y` counts from the top. In a picture 2 wide
        // and 4 high with 3 bytes a pixel, row 0 starts at byte 3 * 2 * 3 = 18 and row 3 at byte
        // 0. The product is taken in 64 bits so that large pictures do not overflow it.
        const uint8_t* px = pixels.data() + uint64_t{height - 1 - y} * width * size;
        for (uint32_t x = 0; x < width; ++x, px += size, out += channels) {
            // Pixels are stored blue, green, red and handed out red, green, blue.
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
            if (channels == 4) {
                // A picture without alpha is given as opaque when four channels are asked for.
                out[3] = size == 4 ? px[3] : 255;
            }
        }
    };
    return ShownRows{width, height, has_alpha_below_255(image), row};
}

// Settles the gate's verdict first, then takes one of four ways: not readable, read by its
// indices, layout not shown, or shown as stored. convert_tga comes last because it judges by what
// that way left in `source`.
PreviewSource read_tga_source(const TgaLoad& load, bool indexed, uint64_t largest_full) {
    PreviewSource source;
    const auto tga = load.opened ? parse_tga(load.bytes) : std::nullopt;
    const ColourMapped mapped = indexed ? ColourMapped::accepted : ColourMapped::refused;
    source.verdict = gate_verdict(load, mapped);
    const bool accepted = source.verdict->check == TgaCheck::accepted;
    // Past this test `tga` is known to hold a header, which the branches below rely on when they
    // dereference it.
    if (const auto reason = unread_reason(load, tga, mapped)) {
        source.not_shown = "TGA not shown: " + *reason;
    } else if (indexed && tga_is_colour_mapped(tga->header) && accepted) {
        // As the converter reads it: its colour map's colours, index 255 transparent.
        source.tga_image = indexed_tga_image(*tga);
        if (!source.tga_image) {
            source.not_shown = "TGA not shown: not enough memory for its pixels";
        } else {
            source.indexed = true;
            source.size = std::array<uint32_t, 2>{tga->header.width, tga->header.height};
            source.rows = image_rows(*source.tga_image);
        }
    } else if (const auto unshown = unshown_reason(tga->header)) {
        source.not_shown = "TGA not shown: " + *unshown;
    } else {
        source.size = std::array<uint32_t, 2>{tga->header.width, tga->header.height};
        const uint64_t count = tga_pixel_count(tga->header);
        // A count equal to the limit is still decoded in full. Were the limit 1000000, a picture
        // of 1000 by 1000 would be decoded and one of 1001 by 1000 kept as a stream. A picture
        // without pixels gets neither rows nor a stream, only its size.
        if (count > largest_full) {
            source.stream = *tga;
        } else if (count > 0) {
            decode_shown_tga(*tga, source);
        }
    }
    convert_tga(tga, largest_full, source);
    return source;
}

PreviewSource read_decoded_source(const SourceFile& file, bool indexed, uint64_t largest_full) {
    PreviewSource source;
    const char* kind = file.kind->name;
    source.kind = kind;
    const std::string refused = format_text("the converter refuses this %s", kind);
    // source_checks tests the same two conditions and gives no checks for such a file, as
    // `decoded` is never filled here.
    if (!file.load.opened || !file.held) {
        source.not_shown = !file.load.opened
                               ? format_text("%s not shown: cannot open %s: ", kind, kind) +
                                     system_error_text(file.load.error_number)
                               : format_text("%s not shown: not enough memory for the file", kind);
        source.unconverted = refused;
        return source;
    }
    // The decoder's reason for a file the converter refuses; its size when its header says it.
    const auto sides = file.kind->sides(file.load.bytes);
    // The header's size stands even when decoding fails below, so the page can still give it.
    if (sides) {
        source.size = std::array<uint32_t, 2>{sides->width, sides->height};
    }
    // Takes the decoder's messages and is dropped with them; the reason shown comes from `refusal`
    // instead.
    BufferSink unheard;
    source.decoded = file.kind->decode(file.path, file.load.bytes, nullptr, indexed, unheard);
    const std::optional<SourceImage>& image = source.decoded.image;
    // Widened before multiplying: 70000 by 70000 is 4900000000, more than 32 bits hold.
    const uint64_t count = sides ? uint64_t{sides->width} * sides->height : 0;
    if (!sides) {
        source.unconverted = refused;
    } else if (count > largest_full) {
        // This denies only the modes their picture. If the decoder gave an image, its rows are
        // still set below.
        source.unconverted = too_many_pixels(count, largest_full);
    } else if (!image) {
        source.unconverted = source.decoded.refusal.fault == SourceFault::pixel_memory
                                 ? format_text("not enough memory for the %s's pixels", kind)
                                 : refused;
    }
    // `unconverted` is already filled at this point, since each branch above that a missing image
    // can reach sets it.
    if (!image) {
        source.not_shown = format_text("%s not shown: %s", kind, source.decoded.refusal.reason);
        return source;
    }
    source.indexed = image->indexed.has_value();
    source.size = std::array<uint32_t, 2>{image->width, image->height};
    // The rows view the image inside `source.decoded`, which therefore has to be kept with them.
    source.rows = image_rows(*image);
    return source;
}

PreviewSource read_preview_source(const SourceFile& file, bool indexed) {
    // Kinds are told apart by address, so `file.kind` must point to the kind's own entry and not
    // to a copy of it.
    return file.kind == &default_source_kind() ? read_tga_source(file.load, indexed)
                                               : read_decoded_source(file, indexed);
}

const SourceImage* converted_picture(const PreviewSource& source) {
    // Asked first because an image may be held for display although the modes may not use it, as
    // when it has too many pixels. The pointer returned leads into `source` and is good only as
    // long as that is.
    if (!source.unconverted.empty()) {
        return nullptr;
    }
    return source.tga_image       ? &*source.tga_image
           : source.decoded.image ? &*source.decoded.image
                                  : nullptr;
}

std::optional<SourceCheck> source_checks(const SourceFile& file, const PreviewSource& source) {
    if (!file.load.opened || !file.held) {
        return std::nullopt;
    }
    if (file.kind != &default_source_kind()) {
        return decoded_check(source.decoded);
    }
    DecodedTga decoded{source.verdict.value_or(TgaVerdict{}), std::nullopt, nullptr};
    if (decoded.verdict.check == TgaCheck::accepted) {
        // Tested before the rows, which an indexed picture has too: its `tga_pixels` was never
        // filled, so the other branch would hand over no pixels. If neither branch applies, the
        // check gets the verdict alone.
        if (source.indexed && source.tga_image) {
            decoded.indexed = &*source.tga_image;
        } else if (source.rows) {
            decoded.stored_pixels = source.tga_pixels.pixels;
        }
    }
    return check_decoded_tga(file, decoded);
}

}  // namespace walsmith
