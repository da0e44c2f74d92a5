// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/mode_pictures.h"

#include "common/byte_buffer.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/conversion/tga_gate.h"
#include "core/mips/mip_chain.h"
#include "core/palette/match_cache.h"
#include "core/quantise/alpha_rule.h"
#include "core/quantise/colour_choice.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/texture_measures.h"

namespace walsmith {

ModePictures show_modes(const TgaLoad& load, const std::string& stem, const ModeMatchers& matchers,
                        PictureFolder& folder, uint64_t largest_full) {
    ModePictures shown;
    const auto tga = load.opened ? parse_tga(load.bytes) : std::nullopt;
    if (!tga || gate_verdict(load).check != TgaCheck::accepted ||
        (tga->header.pixel_depth != 24 && tga->header.pixel_depth != 32)) {
        shown.note = "the converter refuses this TGA";
        return shown;
    }
    const TgaHeader& header = tga->header;
    const uint32_t width = header.width;
    const uint32_t height = header.height;
    const uint64_t count = tga_pixel_count(header);
    if (count == 0) {
        shown.note = "the TGA has no pixels";
        return shown;
    }
    if (count > largest_full) {
        shown.note = format_text("its %llu pixels are more than the %llu shown in full",
                                 static_cast<unsigned long long>(count),
                                 static_cast<unsigned long long>(largest_full));
        return shown;
    }
    const TgaPixels pixels = tga_pixels(*tga);
    if (pixels.outcome.fault != RleFault::none) {
        // The gate read the stream whole: only memory can have failed.
        shown.note = "not enough memory for the TGA's pixels";
        return shown;
    }
    const unsigned pixel_size = tga_pixel_size(header);
    const AlphaSettings alpha;
    // The default settings choose a rule without a message.
    BufferSink unheard;
    const auto rule = choose_pixel_rule(pixels.pixels, pixel_size, "", alpha, unheard);
    if (!rule) {
        shown.note = "the converter refuses this TGA";
        return shown;
    }
    // The default's matches serve every mode, as one conversion's serve its levels.
    std::optional<MatchCache> matches;
    if (matchers.rgb.method() == MatchMethod::fast) {
        matches.emplace(matchers.rgb, count);
    }
    const Palette& palette = matchers.rgb.palette();
    const SourceRows source = [&](uint32_t y, uint8_t* rgba) {
        tga_shown_row(header, pixels.pixels, y, 4, rgba);
    };
    for (const LevelMode& mode : kLevelModes) {
        std::vector<uint8_t> level0;
        {
            std::optional<TextureColours> colours;
            level0 = make_level0(pixels.pixels, pixel_size, width, height, *rule, alpha.threshold,
                                 ColourChoice{mode.match, mode.dither}, matchers.rgb,
                                 &matchers.perceptual, matches ? &*matches : nullptr, colours);
        }
        // In TGA row order, bottom row first, as the gate lets through; a WAL is top row first.
        flip_rows(level0.data(), width, height);
        ModeLevel level{&mode, std::nullopt, {}};
        const std::string file = stem + "-" + mode.file + ".png";
        const PngLayout layout{width, height, PngColour::indexed, palette, index_255_clear()};
        if (folder.write(file, layout, [&](uint32_t y) { return &level0[uint64_t{y} * width]; })) {
            level.picture = PictureLink{file, width, height, 0, 0, width, height};
        }
        level.difference = level_difference(source, level0, width, height, palette);
        shown.levels.push_back(level);
    }
    return shown;
}

}  // namespace walsmith
