// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/index255_findings.h"

#include <algorithm>

#include "common/text_format.h"
#include "core/palette/palette.h"

namespace walsmith {

namespace {

// A texture's levels in WAL order, each its width times its height (a stored level may hold a
// few bytes more).
using LevelViews = std::array<std::span<const uint8_t>, kMipLevels>;

// The views point into `chain` and own nothing, so the chain has to outlive them. Each is cut to
// width times height, which leaves out extra stored bytes that are not pixels and would distort
// the counts. A level must hold at least that many bytes.
LevelViews level_views(const MipChain& chain, const WalHeader& header) {
    LevelViews views;
    for (int level = 0; level < kMipLevels; ++level) {
        const auto at = static_cast<size_t>(level);
        views[at] = std::span<const uint8_t>(chain[at]).first(
            static_cast<size_t>(wal_level_pixels(header, level)));
    }
    return views;
}

bool uses_cutout_index(const LevelViews& levels) {
    return std::any_of(levels.begin(), levels.end(), [](std::span<const uint8_t> level) {
        return std::find(level.begin(), level.end(), kCutoutIndex) != level.end();
    });
}

// The pixels the source's header declares; 0 when it has none to read.
uint64_t declared_pixels(const CheckedSource& source) {
    // The product is taken in 64 bits: sides of 65536 x 65536 would come out as 0 in 32 bits and
    // slip under the size limit.
    const auto sides = source.kind->sides(source.bytes);
    return sides ? uint64_t{sides->width} * sides->height : 0;
}

// The source converted by `context`, with index 255 for transparent pixels alone when
// `reserve255`; nothing when it does not convert.
std::optional<ConversionPlan> converted(const CheckedSource& source,
                                        const ConversionContext& context, bool reserve255) {
    // The size comes from the header, so a huge picture is turned away before the conversion
    // starts. Exactly 8192 x 8192, which is 1 << 26, is still converted.
    if (declared_pixels(source) > kLargestCheckedSource) {
        return std::nullopt;
    }
    ConversionSettings settings = context.settings;
    // Only ever switches the setting on: a run that already reserves 255 keeps doing so when the
    // caller passes false.
    settings.reserve255 = settings.reserve255 || reserve255;
    const ConversionContext own{settings, context.matcher, context.textures_folder,
                                context.perceptual, context.dither_plans};
    // The caller's picture rather than a second decoding of the file, beside it.
    ConversionPlan plan =
        source.image != nullptr
            ? plan_conversion(source.path, *source.image, source.ini, own)
            : plan_conversion(source.path, *source.kind, source.bytes, source.ini, own);
    // Callers dereference `levels` without another test, so a plan that lacks them counts as no
    // conversion.
    if (!plan.converts || !plan.levels) {
        return std::nullopt;
    }
    return plan;
}

// The 255s of `levels` told apart by a conversion of their source that keeps 255 for its
// holes: none under the colour rule, which reads every pixel as opaque (even one an indexed
// source keeps at 255).
Index255Use split_use(const LevelViews& levels, const ConversionPlan& holes) {
    // `holes` must have the same sides as `levels`, because its bytes are read at the same
    // positions without a bounds check. wal_index255_use compares the sides first;
    // converted_index255_use converts one source twice by the same context.
    const bool opaque = holes.rule == PixelRule::colour;
    Index255Use use;
    for (size_t level = 0; level < levels.size(); ++level) {
        const std::span<const uint8_t> indices = levels[level];
        const uint8_t* hole = (*holes.levels)[level].data();
        use.pixels[level] = indices.size();
        for (size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] == kCutoutIndex) {
                // Picks the array first, then counts in it. With 255 at pixels 5 and 9 of a level,
                // and the hole conversion holding 255 at 5 but 40 at 9, pixel 5 adds to `holes`
                // and pixel 9 to `colour`.
                ++(!opaque && hole[i] == kCutoutIndex ? use.holes : use.colour)[level];
            }
        }
    }
    return use;
}

// The answer for levels without any 255: zero counts, but the pixel totals are filled in. It
// differs from an empty optional, which means that the use could not be told.
Index255Use pixels_alone(const LevelViews& levels) {
    Index255Use use;
    for (size_t level = 0; level < levels.size(); ++level) {
        use.pixels[level] = levels[level].size();
    }
    return use;
}

bool same_sides(const WalHeader& a, const WalHeader& b) {
    return a.width == b.width && a.height == b.height;
}

}  // namespace

std::optional<Index255Use> wal_index255_use(const WalView& wal, const CheckedSource& source,
                                            const ConversionContext& context) {
    // Scanning the bytes is far cheaper than converting the source, so it comes first. It also
    // lets a WAL without 255 get an answer when its source cannot be converted.
    if (!uses_cutout_index(wal.levels)) {
        return pixels_alone(wal.levels);
    }
    // With 255 reserved, a 255 in this conversion marks a transparent pixel, which makes it the
    // reference for the WAL's own.
    const auto holes = converted(source, context, true);
    if (!holes || !same_sides(holes->header, wal.header)) {
        return std::nullopt;
    }
    return split_use(wal.levels, *holes);
}

std::optional<Index255Use> converted_index255_use(const CheckedSource& source,
                                                  const ConversionContext& context) {
    // The first conversion uses the run's own settings, since its 255s are the ones to judge. A
    // second one follows only if 255 occurs and the rule is not the colour rule.
    const auto plan = converted(source, context, false);
    if (!plan) {
        return std::nullopt;
    }
    const LevelViews levels = level_views(*plan->levels, plan->header);
    if (!uses_cutout_index(levels)) {
        return pixels_alone(levels);
    }
    // split_use does not look at the hole indices under this rule, so the plan can stand in for
    // its own reference and the second conversion is saved.
    if (plan->rule == PixelRule::colour) {
        return split_use(levels, *plan);
    }
    const auto holes = converted(source, context, true);
    if (!holes) {
        return std::nullopt;
    }
    return split_use(levels, *holes);
}

void check_index255(const std::string& path, const Index255Use& use, const Index255Origin& origin,
                    std::vector<Finding>& findings) {
    if (!use.has_colour()) {
        return;
    }
    // uint64_t is unsigned long on some platforms, while %llu needs unsigned long long.
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    std::string pixels;
    // Level 0 leads the message when it is affected. Colour counts of 0, 1, 0, 0 give "1 pixel of
    // the mip levels (none of level 0)"; counts of 3, 2, 0, 0 with 4096 pixels give "3 of the 4096
    // pixels of level 0, and 2 of the mip levels,".
    if (use.colour[0] == 0) {
        pixels = format_text("%llu pixel%s of the mip levels (none of level 0)",
                             count(use.mip_colour()), use.mip_colour() == 1 ? "" : "s");
    } else {
        pixels = format_text("%llu of the %llu pixels of level 0", count(use.colour[0]),
                             count(use.pixels[0]));
        if (use.mip_colour() > 0) {
            pixels += format_text(", and %llu of the mip levels,", count(use.mip_colour()));
        }
    }
    // Picks "has" or "have" for the WAL's wording. One pixel of level 0 with two in the mip levels
    // is plural, as both numbers stand before the verb.
    const bool singular =
        use.colour[0] == 0 ? use.mip_colour() == 1 : use.colour[0] == 1 && use.mip_colour() == 0;
    constexpr const char* kRemedy =
        "GL engines draw them as holes; convert it %swith -reserve255 or -perceptual, which keep "
        "index 255 for transparent pixels";
    const std::string remedy = format_text(kRemedy, origin.converted ? "" : "again ");
    findings.push_back(
        {FindingCode::opaque_index_255, path, 0,
         origin.converted
             ? format_text("a conversion with %s gives index 255 to %s where it is opaque: %s",
                           origin.converter, pixels.c_str(), remedy.c_str())
             : format_text("%s %s index 255 where the %s is opaque: %s", pixels.c_str(),
                           singular ? "has" : "have", origin.source_kind, remedy.c_str())});
}

}  // namespace walsmith
