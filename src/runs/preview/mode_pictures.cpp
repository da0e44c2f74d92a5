// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/mode_pictures.h"

#include "common/byte_buffer.h"
#include "core/conversion/conversion_settings.h"
#include "core/mips/mip_chain.h"
#include "core/palette/match_cache.h"
#include "core/quantise/colour_choice.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/png_writer.h"
#include "runs/preview/source_picture.h"

namespace walsmith {

// Makes level 0 of one source in each colour mode, turns it top row first, writes it as an indexed
// PNG and passes it to `made`. What the modes can share, such as the match caches and the kept
// indices, is set up once and reused. A source without a pixel rule returns early with a note and
// no levels.
ModePictures make_mode_pictures(const SourceImage& image, std::optional<PixelRule> rule,
                                const char* kind, const std::string& stem,
                                const ModeMatchers& matchers, PictureFolder& folder,
                                const MadeLevel& made) {
    ModePictures shown;
    if (!rule) {
        rule = default_pixel_rule(image);
    }
    if (!rule) {
        shown.note = std::string("the converter refuses this ") + kind;
        return shown;
    }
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
        // The matcher's address picks the cache, so matches found by one matcher are not handed to
        // the other.
        std::optional<MatchCache>& matches =
            &matcher == &matchers.rgb ? all_matches : withheld_matches;
        if (!matches) {
            // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits.
            matches.emplace(matcher, uint64_t{width} * height);
        }
        return &*matches;
    };
    std::optional<KeptIndices> kept;
    if (image.indexed) {
        kept = kept_indices(*image.indexed, palette, *rule);
    }
    for (size_t number = 0; number < matchers.modes.size(); ++number) {
        const LevelMode* mode = matchers.modes[number];
        std::vector<uint8_t> level0;
        {
            // Fresh for each mode, and released with this block before the PNG is written.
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
        // A failed write leaves `picture` empty, but the level is still listed and handed on, so
        // `levels` keeps step with the modes.
        if (folder.write(file, layout, [&](uint32_t y) { return &level0[uint64_t{y} * width]; })) {
            level.picture = PictureLink{file, width, height, 0, 0, width, height};
        }
        shown.levels.push_back(level);
        // `level0` ends with this pass of the loop, so a receiver must copy what it wants to keep.
        made(number, level0);
    }
    return shown;
}

}  // namespace walsmith
