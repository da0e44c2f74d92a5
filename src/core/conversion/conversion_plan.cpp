// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/conversion_plan.h"

#include <algorithm>
#include <optional>

#include "common/byte_buffer.h"
#include "common/text_format.h"
#include "core/conversion/tga_gate.h"
#include "core/palette/match_cache.h"
#include "core/quantise/colour_choice.h"
#include "core/quantise/quantise.h"
#include "core/source/alpha_rule.h"
#include "core/source/source_image.h"
#include "core/source/source_reduction.h"
#include "core/texture/sidecar.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"
#include "formats/png/png_file.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "formats/wal/surface_bits.h"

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

bool is_power_of_two(uint32_t v) {
    return (v & (v - 1)) == 0;
}

// A PNG's picture as the conversion reads it; nothing after the one message of a file the
// decoder refuses. The file's bytes are let go once decoded, when they are `owned`.
std::optional<SourceImage> png_source(const std::string& path, std::span<const uint8_t> bytes,
                                      std::vector<uint8_t>* owned, bool indexed,
                                      MessageSink& sink) {
    PngDecode decode = decode_png(bytes);
    if (owned != nullptr) {
        free_buffer(*owned);
    }
    PngSourceRead read = read_png_source(std::move(decode), indexed);
    if (!read.image) {
        sink.err(format_text("Error: %s: %s\n", path.c_str(), png_fault_reason(read.fault)));
    }
    return std::move(read.image);
}

// What every source comes to once read: its picture becomes the WAL by the run's rules
// (alpha, size, ini, colours, sidecar). The picture, and the file's bytes it may view, are let
// go as soon as its pixels are matched.
void plan_image(const std::string& source_path, SourceImage image, std::vector<uint8_t> bytes,
                const FolderIni& folder_ini, const ConversionContext& context,
                ConversionPlan& plan) {
    const ConversionSettings& settings = context.settings;
    MessageSink& sink = plan.messages;
    const char* p = source_path.c_str();
    uint32_t width = image.width;
    uint32_t height = image.height;
    const unsigned pixel_size = image.pixel_size;
    const std::string name = derive_texture_name(source_path, context.textures_folder);
    const auto rule =
        choose_pixel_rule(image.pixels, pixel_size, source_path, settings.alpha, sink);
    if (!rule) {
        return;
    }
    plan.rule = rule;
    if (settings.power_of_two && (!is_power_of_two(width) || !is_power_of_two(height))) {
        sink.err(format_text("Skipping %s (dimensions %dx%d not power-of-two)\n", p,
                             static_cast<int>(width), static_cast<int>(height)));
        return;
    }
    const std::string stored = stored_texture_name(name);
    TextureInfo info;
    bool listed = false;
    if (folder_ini.ini) {
        plan.ini_read = true;
        listed = lookup_texture_info(*folder_ini.ini, folder_ini.folder, stored, info, sink);
    }
    if (settings.only_ini && !listed) {
        return;
    }
    // From here on the source is the picture the WAL holds: reduced when it is scaled, which
    // leaves no indices of an indexed source to keep.
    if (const uint32_t scale = info.scale.value_or(settings.scale); scale > 1) {
        if (width % scale != 0 || height % scale != 0) {
            sink.err(
                format_text("Skipping %s (dimensions %dx%d are not multiples of the scale %u)\n", p,
                            static_cast<int>(width), static_cast<int>(height), scale));
            return;
        }
        auto reduced = reduce_source_image(image, scale, *rule, settings.alpha.threshold);
        if (!reduced) {
            return;
        }
        image = std::move(*reduced);
        width = image.width;
        height = image.height;
    }
    const uint64_t count = uint64_t{width} * height;
    WalHeader& wal = plan.header;
    wal = make_wal_header(name, width, height);
    const std::string next_frame = stored_texture_name(info.animation);
    std::copy(next_frame.begin(), next_frame.end(), wal.anim_name.begin());
    ColourChoice choice{settings.match, settings.dither.value_or(0), settings.reserve255};
    if (info.dither) {
        choice.dither = static_cast<int>(*info.dither);
    }
    const ColorMatcher& matcher = opaque_matcher(context.matcher, choice);
    // One cache of matches for the texture: its levels meet many of its colours again.
    std::optional<MatchCache> matches;
    if (matcher.method() == MatchMethod::fast) {
        matches.emplace(matcher, count);
    }
    MatchCache* const shared = matches ? &*matches : nullptr;
    const MipAlpha alpha = mip_alpha_of(*rule);
    std::optional<PerceptualMatcher> own_perceptual;
    const PerceptualMatcher* perceptual = context.perceptual;
    if (choice.match == MatchRule::perceptual && perceptual == nullptr) {
        perceptual = &own_perceptual.emplace(context.matcher.palette());
    }
    std::optional<KeptIndices> kept;
    if (image.indexed) {
        kept = kept_indices(*image.indexed, context.matcher.palette(), *rule);
    }
    std::optional<TextureColours> colours;
    std::vector<uint8_t> indices = make_level0(
        image.pixels, pixel_size, width, height, *rule, settings.alpha.threshold, choice, matcher,
        perceptual, shared, colours, kept ? &*kept : nullptr, context.dither_plans);
    // The mip levels keep holes where the source has transparent pixels: where an opaque pixel
    // took index 255 as its nearest colour, 255 alone no longer tells them.
    std::vector<uint8_t> holes =
        level0_holes(image.pixels, pixel_size, *rule, settings.alpha.threshold, indices);
    kept.reset();
    image = {};
    free_buffer(bytes);

    plan.converts = true;
    // The sidecar carries the numbers as the section gives them, before -q2flags.
    if (settings.wal_json && listed) {
        plan.sidecar = PlannedText{wal_json_path(source_path), wal_json_text(info)};
    }
    if (settings.q2_flags) {
        info.flags &= kQuake2SurfaceFlags;
        info.contents &= kQuake2Contents;
    }
    wal.flags = info.flags;
    wal.contents = info.contents;
    wal.value = info.value;
    plan.levels = colours ? build_chosen_mip_chain(std::move(indices), width, height, *colours)
                          : build_mip_chain(std::move(indices), width, height, matcher, alpha,
                                            shared, std::move(holes));

    BufferSink& done = plan.converted;
    if (stored != name) {
        done.err(format_text(
            "Warning: %s: texture name '%s' is longer than 31 characters; stored as '%s'\n", p,
            name.c_str(), stored.c_str()));
    }
    if (next_frame != info.animation) {
        done.err(format_text(
            "Warning: %s: next frame '%s' is longer than 31 characters; stored as '%s'\n", p,
            info.animation.c_str(), next_frame.c_str()));
    }
    done.out(format_text("Converted %s -> %s\n", p, plan.wal_path.c_str()));
}

}  // namespace

std::optional<SourceImage> tga_source_image(const std::string& path, std::span<const uint8_t> bytes,
                                            bool indexed, MessageSink& sink) {
    const auto tga = parse_tga(bytes);
    if (!tga) {
        return std::nullopt;
    }
    const TgaHeader header = tga->header;
    const unsigned pixel_size = tga_pixel_size(header);
    if (tga_is_colour_mapped(header) && !indexed) {
        return std::nullopt;
    }
    // The gate's refusal, for a conversion called without it.
    if (const PictureSize size =
            tga_picture_size(header, indexed ? ColourMapped::accepted : ColourMapped::refused);
        !within_size_limit(size)) {
        sink.err(too_large_report(path, size));
        return std::nullopt;
    }
    if (tga_is_colour_mapped(header)) {
        return indexed_tga_image(*tga);
    }
    // Greyscale files that pass the gate have the true-colour layout and are read alike;
    // uncompressed data cut short (a file whose size could not be told) is refused silently
    // rather than padded.
    TgaPixels pixels = tga_pixels(*tga);
    if (pixels.outcome.fault != RleFault::none) {
        if (header.image_type == kTgaTrueColorRle) {
            sink.err(rle_fault_text(kStreamTexts, pixels.outcome, path));
        }
        return std::nullopt;
    }
    if (header.pixel_depth != 24 && header.pixel_depth != 32) {
        sink.err(
            format_text("Skipping %s (TGA must be 24-bit RGB or 32-bit RGBA)\n", path.c_str()));
        return std::nullopt;
    }
    SourceImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixel_size = pixel_size;
    image.pixels = pixels.pixels;
    // The decoded pixels of a run-length image move with the buffer they lie in.
    image.owned = std::move(pixels.decoded);
    return image;
}

namespace {

// The plan of a source whose bytes are `owned` by the plan, or else the caller's.
ConversionPlan plan_source(const std::string& path, SourceFormat format,
                           std::span<const uint8_t> bytes, std::vector<uint8_t>* owned,
                           const std::string& wal_path, const FolderIni& ini,
                           const ConversionContext& context) {
    ConversionPlan plan;
    plan.wal_path = wal_path;
    const bool indexed = context.settings.indexed;
    std::optional<SourceImage> image = format == SourceFormat::png
                                           ? png_source(path, bytes, owned, indexed, plan.messages)
                                           : tga_source_image(path, bytes, indexed, plan.messages);
    if (image) {
        std::vector<uint8_t> kept = owned != nullptr ? std::move(*owned) : std::vector<uint8_t>{};
        plan_image(path, std::move(*image), std::move(kept), ini, context, plan);
    }
    return plan;
}

}  // namespace

ConversionPlan plan_conversion(LoadedSource source, const std::string& wal_path,
                               const FolderIni& ini, const ConversionContext& context) {
    return plan_source(source.path, source.format, source.bytes, &source.bytes, wal_path, ini,
                       context);
}

ConversionPlan plan_conversion(const std::string& path, SourceFormat format,
                               std::span<const uint8_t> bytes, const FolderIni& ini,
                               const ConversionContext& context) {
    return plan_source(path, format, bytes, nullptr, "", ini, context);
}

ConversionPlan plan_conversion(const std::string& path, const SourceImage& image,
                               const FolderIni& ini, const ConversionContext& context) {
    // A view of the caller's picture: plan_image reads its pixels and lets go of nothing.
    SourceImage view;
    view.width = image.width;
    view.height = image.height;
    view.pixel_size = image.pixel_size;
    view.pixels = image.pixels;
    if (image.indexed) {
        SourceIndices& indices = view.indexed.emplace();
        indices.indices = image.indexed->indices;
        indices.colours = image.indexed->colours;
        indices.alphas = image.indexed->alphas;
        indices.defined = image.indexed->defined;
    }
    ConversionPlan plan;
    plan_image(path, std::move(view), {}, ini, context, plan);
    return plan;
}

}  // namespace walsmith
