// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/conversion_plan.h"

#include <algorithm>
#include <optional>

#include "common/byte_buffer.h"
#include "common/text_format.h"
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
#include "formats/wal/surface_bits.h"

namespace walsmith {

namespace {

bool is_power_of_two(uint32_t v) {
    return (v & (v - 1)) == 0;
}

// The texture's section of its folder's textureinfo.ini, looked up under its stored name
// (with the messages of the match), and whether there was one.
struct TextureSection {
    TextureInfo info;
    bool listed = false;
};

TextureSection look_up_section(const std::string& stored, const FolderIni& folder_ini,
                               ConversionPlan& plan) {
    TextureSection section;
    if (folder_ini.ini) {
        plan.ini_read = true;
        section.listed = lookup_texture_info(*folder_ini.ini, folder_ini.folder, stored,
                                             section.info, plan.messages);
    }
    return section;
}

// The sides the run's rules refuse (-pow2), with the message; a refused texture writes
// nothing.
bool sides_accepted(const SourceImage& image, const char* path, const ConversionSettings& settings,
                    MessageSink& sink) {
    if (settings.power_of_two &&
        (!is_power_of_two(image.width) || !is_power_of_two(image.height))) {
        sink.err(format_text("Skipping %s (dimensions %dx%d not power-of-two)\n", path,
                             static_cast<int>(image.width), static_cast<int>(image.height)));
        return false;
    }
    return true;
}

// From here on the source is the picture the WAL holds: reduced when it is scaled, which
// leaves no indices of an indexed source to keep. False, with the message of sides the scale
// does not divide, when the texture is refused.
bool scale_picture(SourceImage& image, uint32_t scale, PixelRule rule, const char* path,
                   const ConversionSettings& settings, MessageSink& sink) {
    if (scale <= 1) {
        return true;
    }
    if (image.width % scale != 0 || image.height % scale != 0) {
        sink.err(format_text("Skipping %s (dimensions %dx%d are not multiples of the scale %u)\n",
                             path, static_cast<int>(image.width), static_cast<int>(image.height),
                             scale));
        return false;
    }
    auto reduced = reduce_source_image(image, scale, rule, settings.alpha.threshold);
    if (!reduced) {
        return false;
    }
    image = std::move(*reduced);
    return true;
}

// How the texture's colours become palette indices: the run's rule or its section's Dither=.
ColourChoice texture_choice(const ConversionSettings& settings, const TextureInfo& info) {
    ColourChoice choice{settings.match, settings.dither.value_or(0), settings.reserve255};
    if (info.dither) {
        choice.dither = static_cast<int>(*info.dither);
    }
    return choice;
}

// The matcher for a texture's choice, and one cache of matches for the texture: its levels
// meet many of its colours again.
struct TextureMatching {
    ColourChoice choice;
    const ColorMatcher& matcher;
    std::optional<MatchCache> matches;
    std::optional<PerceptualMatcher> own_perceptual;
    const PerceptualMatcher* perceptual = nullptr;

    TextureMatching(ColourChoice chosen, uint64_t count, const ConversionContext& context)
        : choice(chosen),
          matcher(opaque_matcher(context.matcher, choice)),
          perceptual(context.perceptual) {
        if (matcher.method() == MatchMethod::fast) {
            matches.emplace(matcher, count);
        }
        if (choice.match == MatchRule::perceptual && perceptual == nullptr) {
            perceptual = &own_perceptual.emplace(context.matcher.palette());
        }
    }
    TextureMatching(const TextureMatching&) = delete;
    TextureMatching& operator=(const TextureMatching&) = delete;

    MatchCache* shared() { return matches ? &*matches : nullptr; }
};

// The WAL's four levels from the picture: level 0 matched, then the smaller levels, which keep
// holes where the source has transparent pixels (where an opaque pixel took index 255 as its
// nearest colour, 255 alone no longer tells them). The picture, and the file's bytes it may
// view, are let go as soon as its pixels are matched.
std::optional<MipChain> make_levels(SourceImage image, std::vector<uint8_t> bytes, PixelRule rule,
                                    TextureMatching& matching, const ConversionContext& context) {
    const ConversionSettings& settings = context.settings;
    const uint32_t width = image.width;
    const uint32_t height = image.height;
    std::optional<KeptIndices> kept;
    if (image.indexed) {
        kept = kept_indices(*image.indexed, context.matcher.palette(), rule);
    }
    std::optional<TextureColours> colours;
    std::vector<uint8_t> indices =
        make_level0(image.pixels, image.pixel_size, width, height, rule, settings.alpha.threshold,
                    matching.choice, matching.matcher, matching.perceptual, matching.shared(),
                    colours, kept ? &*kept : nullptr, context.dither_plans);
    std::vector<uint8_t> holes =
        level0_holes(image.pixels, image.pixel_size, rule, settings.alpha.threshold, indices);
    kept.reset();
    image = {};
    free_buffer(bytes);
    return colours ? build_chosen_mip_chain(std::move(indices), width, height, *colours)
                   : build_mip_chain(std::move(indices), width, height, matching.matcher,
                                     mip_alpha_of(rule), matching.shared(), std::move(holes));
}

// The header's numbers from the section: as it gives them, less the bits Quake II lacks with
// -q2flags.
void set_surface(TextureInfo info, const ConversionSettings& settings, WalHeader& wal) {
    if (settings.q2_flags) {
        info.flags &= kQuake2SurfaceFlags;
        info.contents &= kQuake2Contents;
    }
    wal.flags = info.flags;
    wal.contents = info.contents;
    wal.value = info.value;
}

// What is printed once the WAL is written: the warnings of names cut to 31 characters, then
// the "Converted" line.
void report_converted(const char* path, const std::string& name, const std::string& stored,
                      const std::string& animation, const std::string& next_frame,
                      ConversionPlan& plan) {
    BufferSink& done = plan.converted;
    if (stored != name) {
        done.err(format_text(
            "Warning: %s: texture name '%s' is longer than 31 characters; stored as '%s'\n", path,
            name.c_str(), stored.c_str()));
    }
    if (next_frame != animation) {
        done.err(format_text(
            "Warning: %s: next frame '%s' is longer than 31 characters; stored as '%s'\n", path,
            animation.c_str(), next_frame.c_str()));
    }
    done.out(format_text("Converted %s -> %s\n", path, plan.wal_path.c_str()));
}

// What every source comes to once decoded, in the order the conversion is told: its alpha
// rule, its sides, its textureinfo.ini section, its scale, its colours and mip levels, then
// its sidecar and header.
void plan_image(const std::string& source_path, SourceImage image, std::vector<uint8_t> bytes,
                const FolderIni& folder_ini, const ConversionContext& context,
                ConversionPlan& plan) {
    const ConversionSettings& settings = context.settings;
    MessageSink& sink = plan.messages;
    const char* p = source_path.c_str();
    const auto rule =
        choose_pixel_rule(image.pixels, image.pixel_size, source_path, settings.alpha, sink);
    if (!rule) {
        return;
    }
    plan.rule = rule;
    if (!sides_accepted(image, p, settings, sink)) {
        return;
    }
    const std::string name = derive_texture_name(source_path, context.textures_folder);
    const std::string stored = stored_texture_name(name);
    const TextureSection section = look_up_section(stored, folder_ini, plan);
    if (settings.only_ini && !section.listed) {
        return;
    }
    const TextureInfo& info = section.info;
    if (!scale_picture(image, info.scale.value_or(settings.scale), *rule, p, settings, sink)) {
        return;
    }
    WalHeader& wal = plan.header;
    wal = make_wal_header(name, image.width, image.height);
    const std::string next_frame = stored_texture_name(info.animation);
    std::copy(next_frame.begin(), next_frame.end(), wal.anim_name.begin());
    TextureMatching matching(texture_choice(settings, info), uint64_t{image.width} * image.height,
                             context);
    plan.levels = make_levels(std::move(image), std::move(bytes), *rule, matching, context);
    plan.converts = true;
    // The sidecar carries the numbers as the section gives them, before -q2flags.
    if (settings.wal_json && section.listed) {
        plan.sidecar = PlannedText{wal_json_path(source_path), wal_json_text(info)};
    }
    set_surface(info, settings, wal);
    report_converted(p, name, stored, info.animation, next_frame, plan);
}

// The plan of a source whose bytes are `owned` by the plan, or else the caller's.
ConversionPlan plan_source(const std::string& path, const SourceKind& kind,
                           std::span<const uint8_t> bytes, std::vector<uint8_t>* owned,
                           const std::string& wal_path, const FolderIni& ini,
                           const ConversionContext& context) {
    ConversionPlan plan;
    plan.wal_path = wal_path;
    SourceDecode decoded = kind.decode(path, bytes, owned, context.settings.indexed, plan.messages);
    if (decoded.image) {
        std::vector<uint8_t> kept = owned != nullptr ? std::move(*owned) : std::vector<uint8_t>{};
        plan_image(path, std::move(*decoded.image), std::move(kept), ini, context, plan);
    }
    return plan;
}

}  // namespace

ConversionPlan plan_conversion(LoadedSource source, const std::string& wal_path,
                               const FolderIni& ini, const ConversionContext& context) {
    return plan_source(source.path, *source.kind, source.bytes, &source.bytes, wal_path, ini,
                       context);
}

ConversionPlan plan_conversion(const std::string& path, const SourceKind& kind,
                               std::span<const uint8_t> bytes, const FolderIni& ini,
                               const ConversionContext& context) {
    return plan_source(path, kind, bytes, nullptr, "", ini, context);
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
