// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/mode_pictures.h"

#include "common/byte_buffer.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/conversion/conversion_plan.h"
#include "core/conversion/tga_gate.h"
#include "core/mips/mip_chain.h"
#include "core/palette/match_cache.h"
#include "core/quantise/alpha_rule.h"
#include "core/quantise/colour_choice.h"
#include "core/source/source_reduction.h"
#include "formats/png/png_file.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/texture_measures.h"

namespace walsmith {

namespace {

// The source as the converter reads it, or why there are no modes.
struct ReadSource {
    std::optional<SourceImage> image;
    std::string note;
};

ReadSource refused(const char* note) {
    return {std::nullopt, note};
}

std::string too_many_pixels(uint64_t count, uint64_t largest_full) {
    return format_text("its %llu pixels are more than the %llu shown in full",
                       static_cast<unsigned long long>(count),
                       static_cast<unsigned long long>(largest_full));
}

ReadSource read_tga(const TgaLoad& load, bool indexed, uint64_t largest_full) {
    const auto tga = load.opened ? parse_tga(load.bytes) : std::nullopt;
    const ColourMapped mapped = indexed ? ColourMapped::accepted : ColourMapped::refused;
    if (!tga || gate_verdict(load, mapped).check != TgaCheck::accepted ||
        (!tga_is_colour_mapped(tga->header) && tga->header.pixel_depth != 24 &&
         tga->header.pixel_depth != 32)) {
        return refused("the converter refuses this TGA");
    }
    const uint64_t count = tga_pixel_count(tga->header);
    if (count == 0) {
        return refused("the TGA has no pixels");
    }
    if (count > largest_full) {
        return {std::nullopt, too_many_pixels(count, largest_full)};
    }
    // The gate read the stream whole: only memory can fail.
    BufferSink unheard;
    ReadSource read{tga_source_image("", load.bytes, indexed, unheard), {}};
    if (!read.image) {
        read.note = "not enough memory for the TGA's pixels";
    }
    return read;
}

ReadSource read_png(const PngLoad& load, bool indexed, uint64_t largest_full) {
    const auto inspection =
        load.bytes ? inspect_png(*load.bytes) : PngInspection{std::nullopt, PngFault::none};
    if (!inspection.header) {
        return refused("the converter refuses this PNG");
    }
    const uint64_t count = uint64_t{inspection.header->width} * inspection.header->height;
    if (count > largest_full) {
        return {std::nullopt, too_many_pixels(count, largest_full)};
    }
    PngSourceRead decoded = read_png_source(*load.bytes, indexed);
    if (!decoded.image) {
        return refused(decoded.fault == PngFault::out_of_memory
                           ? "not enough memory for the PNG's pixels"
                           : "the converter refuses this PNG");
    }
    return {std::move(decoded.image), {}};
}

}  // namespace

ModePictures show_modes(const SourceLoad& source, uint32_t scale, const std::string& stem,
                        const ModeMatchers& matchers, PictureFolder& folder,
                        uint64_t largest_full) {
    ModePictures shown;
    const bool png = source.png != nullptr;
    ReadSource read = png ? read_png(*source.png, source.indexed, largest_full)
                          : read_tga(*source.tga, source.indexed, largest_full);
    if (!read.image) {
        shown.note = std::move(read.note);
        return shown;
    }
    const auto rule = default_pixel_rule(*read.image);
    if (!rule) {
        shown.note = png ? "the converter refuses this PNG" : "the converter refuses this TGA";
        return shown;
    }
    if (scale > 1) {
        auto reduced = reduce_source_image(*read.image, scale, *rule, AlphaSettings{}.threshold);
        if (!reduced) {
            shown.note = png ? "not enough memory for the PNG's pixels"
                             : "not enough memory for the TGA's pixels";
            return shown;
        }
        read.image = std::move(reduced);
    }
    const SourceImage& image = *read.image;
    const uint32_t width = image.width;
    const uint32_t height = image.height;
    const int threshold = AlphaSettings{}.threshold;
    const Palette& palette = matchers.rgb.palette();
    // The matches of each opaque matcher serve every mode that goes through it, as one
    // conversion's serve its levels.
    std::optional<MatchCache> all_matches;
    std::optional<MatchCache> withheld_matches;
    const auto matches_of = [&](const ColorMatcher& matcher) -> MatchCache* {
        if (matcher.method() != MatchMethod::fast) {
            return nullptr;
        }
        std::optional<MatchCache>& matches =
            &matcher == &matchers.rgb ? all_matches : withheld_matches;
        if (!matches) {
            matches.emplace(matcher, uint64_t{width} * height);
        }
        return &*matches;
    };
    std::optional<KeptIndices> kept;
    if (image.indexed) {
        kept = kept_indices(*image.indexed, palette, *rule);
    }
    const ShownRows rows = image_rows(image);
    for (const LevelMode* mode : matchers.modes) {
        std::vector<uint8_t> level0;
        {
            std::optional<TextureColours> colours;
            const ColourChoice choice{mode->match, mode->dither, mode->reserve255};
            const ColorMatcher& matcher = opaque_matcher(matchers.rgb, choice);
            level0 = make_level0(image.pixels, image.pixel_size, width, height, *rule, threshold,
                                 choice, matcher, &matchers.perceptual, matches_of(matcher),
                                 colours, kept ? &*kept : nullptr, matchers.dither_plans);
        }
        // In the conversion's row order, bottom row first; a WAL is top row first.
        flip_rows(level0.data(), width, height);
        ModeLevel level{mode, std::nullopt, {}};
        const std::string file = stem + "-" + mode->word + ".png";
        const PngLayout layout{width, height, PngColour::indexed, palette, index_255_clear()};
        if (folder.write(file, layout, [&](uint32_t y) { return &level0[uint64_t{y} * width]; })) {
            level.picture = PictureLink{file, width, height, 0, 0, width, height};
        }
        level.difference = rows_difference(rows, Level0{level0, width, height}, palette);
        shown.levels.push_back(level);
    }
    return shown;
}

}  // namespace walsmith
