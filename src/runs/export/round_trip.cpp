// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/round_trip.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "common/text_format.h"
#include "core/conversion/conversion_plan.h"
#include "core/conversion/conversion_settings.h"
#include "core/source/source_image.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

namespace {

// Tests an export by converting it back in memory. For each reading of index 255, level 0 is made
// into a picture, planned through the converter and compared with the WAL's levels, and the
// resulting trip decides which reading is exported or becomes the text of a warning. The second
// reading is tried only when the first is not whole and level 0 holds index 255. A conversion that
// cannot be completed passes up as nullopt.
int differing_mips(const RoundTrip& trip) {
    return static_cast<int>(std::count(trip.differs.begin() + 1, trip.differs.end(), true));
}

// Whether `a` keeps more of the WAL than `b`: level 0 first, then the mip levels.
bool keeps_more(const RoundTrip& a, const RoundTrip& b) {
    // Tuples compare left to right and false sorts before true: an intact level 0 with two
    // differing mips, (false, 2, 0), beats a level 0 with three wrong pixels and intact mips,
    // (true, 0, 3). Equal trips give false both ways.
    return std::make_tuple(a.differs[0], differing_mips(a), a.level0_pixels) <
           std::make_tuple(b.differs[0], differing_mips(b), b.level0_pixels);
}

std::optional<ExportedLevel> exported_as(CutoutMode cutout, const WalView& wal,
                                         const ColorMatcher& matcher) {
    std::optional<TgaPicture> picture = level0_tga(wal, matcher.palette(), cutout);
    if (!picture) {
        return std::nullopt;
    }
    const std::optional<RoundTrip> trip = round_trip(*picture, wal, matcher);
    if (!trip) {
        return std::nullopt;
    }
    // The picture is moved only here, after round_trip has read its pixels.
    return ExportedLevel{cutout, std::move(*picture), *trip};
}

}  // namespace

std::optional<RoundTrip> round_trip(const TgaPicture& picture, const WalView& wal,
                                    const ColorMatcher& matcher) {
    // The export's pixels lie as the converter reads a TGA's (bottom row first, blue, green,
    // red[, alpha]): its picture is planned where it lies, without a file's copy of it.
    SourceImage image;
    image.width = picture.header.width;
    image.height = picture.header.height;
    image.pixel_size = tga_pixel_size(picture.header);
    image.pixels = picture.pixels;
    // As `walsmith` converts the export: no option, and a textureinfo.ini of numbers alone,
    // which leave the pixels as they are.
    const ConversionSettings settings;
    const std::string textures = "textures";
    const ConversionContext context{settings, matcher, textures};
    const ConversionPlan plan =
        plan_conversion(textures + "/exported.tga", image, FolderIni{}, context);
    if (plan.converts && !plan.levels) {
        return std::nullopt;
    }
    RoundTrip trip;
    for (size_t level = 0; level < trip.differs.size(); ++level) {
        const std::span<const uint8_t> stored = wal.levels[level];
        // std::equal below reads as many bytes from the made level as the WAL's has, so a shorter
        // one counts as different unread. A plan that does not convert has no levels: each one is
        // marked, and a 64 by 64 level 0 counts 4096 pixels.
        if (!plan.levels || (*plan.levels)[level].size() < stored.size()) {
            trip.differs[level] = true;
            trip.level0_pixels += level == 0 ? stored.size() : 0;
            continue;
        }
        const uint8_t* made = (*plan.levels)[level].data();
        trip.differs[level] = !std::equal(stored.begin(), stored.end(), made);
        if (level == 0 && trip.differs[0]) {
            for (size_t i = 0; i < stored.size(); ++i) {
                trip.level0_pixels += stored[i] != made[i] ? 1 : 0;
            }
        }
    }
    return trip;
}

std::optional<ExportedLevel> export_level0(const WalView& wal, const ColorMatcher& matcher,
                                           std::optional<CutoutMode> forced) {
    const CutoutMode first = forced.value_or(CutoutMode::alpha);
    std::optional<ExportedLevel> chosen = exported_as(first, wal, matcher);
    // Without 255 in level 0 the two readings write the same picture.
    if (!chosen || chosen->trip.whole() || level0_pixel_size(wal, CutoutMode::alpha) == 3) {
        return chosen;
    }
    std::optional<ExportedLevel> other = exported_as(
        first == CutoutMode::alpha ? CutoutMode::opaque : CutoutMode::alpha, wal, matcher);
    // Without the second trip there is nothing to compare with, so the first result is dropped
    // too.
    if (!other) {
        return std::nullopt;
    }
    if (forced) {
        // The forced reading is known not to be whole here; the other trip only sets this flag,
        // its picture is discarded.
        chosen->forced_loses = other->trip.whole();
        return chosen;
    }
    // Nothing is forced here, so `chosen` is alpha, and a tie leaves it in place. A whole opaque
    // trip, (false, 0, 0), wins over it.
    return keeps_more(other->trip, chosen->trip) ? std::move(other) : std::move(chosen);
}

std::string round_trip_losses(const RoundTrip& trip) {
    std::string text;
    if (trip.differs[0]) {
        const bool one = trip.level0_pixels == 1;
        text = format_text(
            "level 0 differs in %llu pixel%s, whose colour%s the palette holds at a lower index "
            "too",
            static_cast<unsigned long long>(trip.level0_pixels), one ? "" : "s", one ? "" : "s");
    }
    std::vector<int> mips;
    for (int level = 1; level < kMipLevels; ++level) {
        if (trip.differs[static_cast<size_t>(level)]) {
            mips.push_back(level);
        }
    }
    if (mips.empty()) {
        return text;
    }
    // The separator is needed only when level 0 and the mip levels both have something to report.
    if (!text.empty()) {
        text += "; ";
    }
    if (mips.size() == 1) {
        return text + format_text("mip level %d differs", mips[0]);
    }
    if (mips.size() == 2) {
        return text + format_text("mip levels %d and %d differ", mips[0], mips[1]);
    }
    return text + "mip levels 1 to 3 differ";
}

}  // namespace walsmith
