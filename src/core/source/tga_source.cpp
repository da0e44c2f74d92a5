// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/tga_source.h"

#include <utility>

#include "common/message_sink.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "core/loading/tga_load.h"
#include "core/source/tga_gate.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"

namespace walsmith {

namespace {

// The conversion's texts for a run-length stream it could not decode. After the gate only a
// failed allocation gets here, but the conversion stands alone too.
constexpr RleFaultTexts kStreamTexts = {
    "Skipping %s: truncated RLE packet header\n",
    "Skipping %s: invalid RLE packet run (count=%d)\n",
    "Skipping %s: truncated RLE pixel data\n",
    "Skipping %s: truncated raw RLE data\n",
};

ColourMapped colour_mapped(bool indexed) {
    return indexed ? ColourMapped::accepted : ColourMapped::refused;
}

// Colour-mapped images are read whole for the values -indexed checks, a byte a pixel, and
// 32-bit ones for their alpha.
bool wants_check_data(const TgaHeader& header) {
    return tga_check_reads_data(header, ColourMapped::accepted) || header.pixel_depth == 32;
}

// Only 24- and 32-bit true-colour pixels are read as they lie; the gate lets a run-length
// image of any depth through.
bool has_true_colour_depth(const TgaHeader& header) {
    return tga_is_colour_mapped(header) || header.pixel_depth == 24 || header.pixel_depth == 32;
}

void report_depth(const std::string& path, MessageSink& sink) {
    sink.err(format_text("Skipping %s (TGA must be 24-bit RGB or 32-bit RGBA)\n", path.c_str()));
}

SourceRefusal gate_refusal(TgaCheck check) {
    return {SourceFault::gate, verdict_of(check)};
}

SourceRefusal no_memory_for_pixels() {
    return {SourceFault::pixel_memory, {}, "not enough memory for its pixels"};
}

// Counted as the pixels stream by: a huge run-length image is never held in memory.
std::optional<AlphaCounts> streamed_alpha(const TgaView& tga) {
    AlphaCounts counts{};
    const auto count_stretch = [&](const PixelStretch& stretch) {
        if (stretch.repeated) {
            counts[stretch.values[3]] += stretch.count;
            return true;
        }
        for (uint64_t i = 0; i < stretch.count; ++i) {
            ++counts[stretch.values[i * 4 + 3]];
        }
        return true;
    };
    if (visit_tga_pixels(tga, count_stretch).fault != RleFault::none) {
        return std::nullopt;
    }
    return counts;
}

}  // namespace

std::optional<PictureSides> tga_sides(std::span<const uint8_t> head) {
    const auto tga = parse_tga(head);
    if (!tga) {
        return std::nullopt;
    }
    return PictureSides{tga->header.width, tga->header.height};
}

std::optional<PictureMemory> tga_memory(std::span<const uint8_t> head, bool indexed) {
    const auto tga = parse_tga(head);
    if (!tga || !within_size_limit(tga_picture_size(tga->header, colour_mapped(indexed)))) {
        return std::nullopt;
    }
    const TgaHeader& header = tga->header;
    const uint64_t count = tga_pixel_count(header);
    uint64_t picture = 0;
    if (tga_is_colour_mapped(header)) {
        // Painted colours of four bytes, and the decoded indices of a run-length one.
        picture = indexed ? count * 4 + (header.image_type == kTgaColorMappedRle ? count : 0) : 0;
    } else if (header.image_type == kTgaTrueColorRle) {
        picture = count * tga_pixel_size(header);
    }
    return PictureMemory{count, picture};
}

SourceFile load_tga_source(const std::string& path, SourceReading reading,
                           const BeforeRest& before_rest) {
    SourceFile file;
    file.path = path;
    file.load = load_tga(path, reading == SourceReading::findings ? wants_check_data : nullptr,
                         before_rest);
    return file;
}

bool gate_tga_source(const SourceFile& file, bool indexed, MessageSink& sink) {
    if (!validate_tga(file.load, file.path, sink, colour_mapped(indexed))) {
        return false;
    }
    if (!has_true_colour_depth(parse_tga(file.load.bytes)->header)) {
        report_depth(file.path, sink);
        return false;
    }
    return true;
}

SourceDecode decode_tga_source(const std::string& path, std::span<const uint8_t> bytes,
                               std::vector<uint8_t>*, bool indexed, MessageSink& sink) {
    SourceDecode read;
    const auto tga = parse_tga(bytes);
    if (!tga) {
        read.refusal = gate_refusal(TgaCheck::no_header);
        return read;
    }
    const TgaHeader header = tga->header;
    if (tga_is_colour_mapped(header) && !indexed) {
        read.refusal = gate_refusal(TgaCheck::unsupported_type);
        return read;
    }
    // The gate's refusal, for a conversion called without it.
    if (const PictureSize size = tga_picture_size(header, colour_mapped(indexed));
        !within_size_limit(size)) {
        sink.err(too_large_report(path, size));
        read.refusal = {SourceFault::gate, {TgaCheck::too_large, 0, {}, size}};
        return read;
    }
    if (tga_is_colour_mapped(header)) {
        read.image = indexed_tga_image(*tga);
        if (!read.image) {
            read.refusal = no_memory_for_pixels();
        }
        return read;
    }
    // Greyscale files that pass the gate have the true-colour layout and are read alike;
    // uncompressed data cut short (a file whose size could not be told) is refused silently
    // rather than padded.
    TgaPixels pixels = tga_pixels(*tga);
    if (pixels.outcome.fault != RleFault::none) {
        if (header.image_type == kTgaTrueColorRle) {
            sink.err(rle_fault_text(kStreamTexts, pixels.outcome, path));
        }
        read.refusal = {SourceFault::gate, {TgaCheck::broken_stream, 0, pixels.outcome, {}}};
        return read;
    }
    if (!has_true_colour_depth(header)) {
        report_depth(path, sink);
        read.refusal = gate_refusal(TgaCheck::unsupported_depth);
        return read;
    }
    SourceImage& image = read.image.emplace();
    image.width = header.width;
    image.height = header.height;
    image.pixel_size = tga_pixel_size(header);
    image.pixels = pixels.pixels;
    // The decoded pixels of a run-length image move with the buffer they lie in.
    image.owned = std::move(pixels.decoded);
    return read;
}

SourceCheck check_tga_source(const SourceFile& file, bool indexed) {
    return check_decoded_tga(file, {gate_verdict(file.load, colour_mapped(indexed)), {}, nullptr});
}

SourceCheck check_decoded_tga(const SourceFile& file, const DecodedTga& decoded) {
    SourceCheck check;
    if (decoded.verdict.check != TgaCheck::accepted) {
        check.refusal = {SourceFault::gate, decoded.verdict};
        return check;
    }
    const TgaView tga = *parse_tga(file.load.bytes);
    if (tga_is_colour_mapped(tga.header)) {
        if (decoded.indexed != nullptr) {
            check.alpha = alpha_counts(*decoded.indexed);
        } else if (const auto image = indexed_tga_image(tga)) {
            check.alpha = alpha_counts(*image);
        }
    } else if (tga.header.pixel_depth == 32) {
        check.alpha =
            decoded.stored_pixels ? alpha_counts(*decoded.stored_pixels) : streamed_alpha(tga);
    }
    return check;
}

}  // namespace walsmith
