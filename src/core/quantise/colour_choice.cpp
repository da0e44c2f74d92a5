// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/colour_choice.h"

#include "common/byte_buffer.h"
#include "core/mips/mip_filter.h"
#include "core/perceptual/cie_lab.h"
#include "core/perceptual/portable_math.h"
#include "core/quantise/error_diffusion.h"
#include "core/quantise/quantise.h"

namespace walsmith {

// Turns a texture's pixels into palette indices by a matching rule and a dither strength, and
// builds the lower mip levels from the result. make_level0 either takes the default's
// quantise_pixels path, leaving `colours` as it was, or emplaces a TextureColours there and hands
// it to choose_level0; build_chosen_mip_chain then takes that object for the remaining levels. The
// object keeps references and pointers to the run's matcher, cache and plans, so they must outlive
// it. Its perceptual cache, and plans of its own where the run gave none, are made at first use.
TextureColours::TextureColours(const ColorMatcher& rgb, const PerceptualMatcher* perceptual,
                               ColourChoice choice, MipAlpha alpha, MatchCache& defaults,
                               uint64_t pixels, const RunDitherPlans* plans)
    : rgb_(rgb),
      perceptual_matcher_(perceptual),
      own_colours_(rgb.palette()),
      choice_(choice),
      alpha_(alpha),
      defaults_(defaults),
      pixels_(pixels),
      run_plans_(plans) {}

// Without the run's plans, run_plans_ is pointed at this object's own member, so later calls skip
// the branch and share one set.
const DitherPlans& TextureColours::dither_plans() {
    if (run_plans_ == nullptr) {
        run_plans_ = &own_plans_.emplace(rgb_.palette());
    }
    return run_plans_->get();
}

float TextureColours::own_difference(uint8_t r, uint8_t g, uint8_t b, uint8_t own) {
    // The quick L*a*b*: this difference only weighs a mix's look, it decides no entry.
    const LabColour lab =
        quick_lab_from_linear(quick_cube_roots(), kSrgbLinear[r], kSrgbLinear[g], kSrgbLinear[b]);
    // Going through dither_plans() means that the first call may make the plans, just to reach the
    // palette's L*a*b* values.
    return static_cast<float>(ciede2000(lab, dither_plans().palette().lab[own].lab));
}

void TextureColours::make_perceptual_matches() {
    // The search is confined to entries below the cutout, so the perceptual rule cannot turn an
    // opaque pixel into a hole. Emplacing again would discard the matches gathered so far, which
    // is why perceptual_matches() tests for an empty cache first.
    perceptual_.emplace(PerceptualSearch{perceptual_matcher_, EntryRange::below_cutout}, pixels_);
}

std::vector<uint8_t> choose_level0(std::span<const uint8_t> pixels, unsigned pixel_size,
                                   uint32_t width, uint32_t height, PixelRule rule,
                                   int alpha_threshold, TextureColours& colours,
                                   const KeptIndices* kept) {
    // Without dithering the perceptual rule goes through the default's own batches: a colour
    // of the palette keeps its index by the search itself (below the cutout index).
    if (colours.dither() == 0) {
        // The choice's rule is not consulted here: make_level0 sends undithered RGB down the
        // default path, so no dithering means the perceptual rule.
        std::vector<uint8_t> indices = quantise_pixels(pixels, pixel_size, rule, alpha_threshold,
                                                       colours.perceptual_matches());
        if (kept != nullptr) {
            keep_indices(indices, pixels, pixel_size, rule, alpha_threshold, *kept);
        }
        return indices;
    }
    LevelTargets targets;
    targets.width = width;
    targets.height = height;
    const size_t count = pixels.size() / pixel_size;
    targets.colours.resize(count);
    targets.indices.resize(count);
    targets.free.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = &pixels[i * pixel_size];
        // The source bytes are blue, green, red; red goes in the low byte. Bytes 10, 20, 30 give
        // 0x0A141E. The top byte stays clear, because choose_level marks holes in it.
        targets.colours[i] = uint32_t{px[2]} | uint32_t{px[1]} << 8 | uint32_t{px[0]} << 16;
        // Transparency is tested first, so it outranks a kept index. The rule is tested before
        // px[3] is read, since a three-byte pixel has no such byte; the cutout and mask rules
        // therefore need four.
        if (rule != PixelRule::colour && px[3] < alpha_threshold) {
            targets.indices[i] = kCutoutIndex;
        } else if (rule == PixelRule::mask) {
            targets.indices[i] = 0;
        } else if (kept != nullptr && keeps_index(*kept, i)) {
            // `free` stays 0, so the walk in choose_level leaves this index alone and the pixel
            // passes on no error.
            targets.indices[i] = kept->indices[i];
        } else if (const int own = colours.palette_index(px[2], px[1], px[0]); own >= 0) {
            targets.indices[i] = static_cast<uint8_t>(own);
        } else {
            // Only these pixels are left for choose_level to decide. The others still lend their
            // colours to their neighbours' contrast.
            targets.free[i] = 1;
        }
    }
    return choose_level(std::move(targets), colours);
}

std::vector<uint8_t> make_level0(std::span<const uint8_t> pixels, unsigned pixel_size,
                                 uint32_t width, uint32_t height, PixelRule rule,
                                 int alpha_threshold, ColourChoice choice,
                                 const ColorMatcher& matcher, const PerceptualMatcher* perceptual,
                                 MatchCache* matches, std::optional<TextureColours>& colours,
                                 const KeptIndices* kept, const RunDitherPlans* plans) {
    // Where 255 is withheld, an indexed source's 255 is never kept for an opaque pixel.
    std::optional<KeptIndices> withheld;
    if (kept != nullptr && withholds_cutout(choice) && kept->keeps[kCutoutIndex]) {
        // The change is made on a copy, as the caller's KeptIndices is const. The copy is declared
        // outside this block because `kept` points to it until the function returns.
        kept = &withheld.emplace(*kept);
        withheld->keeps[kCutoutIndex] = false;
    }
    // The reference build, which times the plain default, makes the default only.
    if (is_default(choice) || matches == nullptr) {
        std::vector<uint8_t> indices =
            quantise_pixels(pixels, pixel_size, rule, alpha_threshold, matcher, matches);
        if (kept != nullptr) {
            keep_indices(indices, pixels, pixel_size, rule, alpha_threshold, *kept);
        }
        return indices;
    }
    const MipAlpha alpha = mip_alpha_of(rule);
    // The default path has already returned for null `matches`, so the dereference holds. Any
    // earlier object in `colours` is replaced.
    colours.emplace(matcher, perceptual, choice, alpha, *matches, pixels.size() / pixel_size,
                    plans);
    return choose_level0(pixels, pixel_size, width, height, rule, alpha_threshold, *colours, kept);
}

// Gives nothing if level0 is not exactly the size of the first level or if a level's storage
// cannot be had.
std::optional<MipChain> build_chosen_mip_chain(std::vector<uint8_t> level0, uint32_t width,
                                               uint32_t height, TextureColours& colours) {
    MatchCache& defaults = colours.default_matches();
    const auto sizes = mip_level_sizes(width, height);
    if (level0.size() != sizes[0]) {
        return std::nullopt;
    }
    const MipAlpha alpha = colours.mip_alpha();
    MipChain chain;
    chain[0] = std::move(level0);
    for (size_t level = 1; level < chain.size(); ++level) {
        // The shift belongs to the source level, one above the level being made: for level 2 of a
        // 64 x 32 texture it is 1, so the filter reads 32 x 16.
        const uint32_t shift = static_cast<uint32_t>(level - 1);
        if (colours.dither() == 0) {
            if (!try_resize(chain[level], sizes[level])) {
                return std::nullopt;
            }
            build_mip_level(chain[level - 1].data(), width >> shift, height >> shift,
                            chain[level].data(), colours.palette(), alpha, defaults,
                            colours.perceptual_matches());
            continue;
        }
        // The filtered colours go through the same choice as level 0, so error is diffused afresh
        // within each level.
        const std::vector<uint8_t> indices =
            choose_level(mip_level_targets(chain[level - 1].data(), width >> shift, height >> shift,
                                           colours.palette(), alpha, defaults),
                         colours);
        // Zero-filled, so the surplus bytes of an area that the filter leaves are zero.
        if (!try_resize(chain[level], sizes[level])) {
            return std::nullopt;
        }
        std::copy(indices.begin(), indices.end(), chain[level].begin());
    }
    // Rows are flipped only once the chain is complete, since each level is filtered from the
    // unflipped one before it. Here the shift is the level's own.
    for (size_t level = 0; level < chain.size(); ++level) {
        const uint32_t shift = static_cast<uint32_t>(level);
        flip_rows(chain[level].data(), width >> shift, height >> shift);
    }
    return chain;
}

}  // namespace walsmith
