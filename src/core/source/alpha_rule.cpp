// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/alpha_rule.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

struct AlphaFacts {
    bool has_alpha = false;
    bool semi_transparent = false;
};

AlphaFacts read_alpha(std::span<const uint8_t> pixels, const AlphaSettings& alpha) {
    // Semi-transparent: 0 < value < threshold, that is value - 1 below threshold - 1 when
    // taken unsigned (value 0 wraps round). Accumulated without branches, which makes one
    // pass over a large image cheap.
    const int threshold = alpha.semi_threshold.value_or(0);
    const unsigned limit = threshold > 0 ? static_cast<unsigned>(threshold) - 1 : 0;
    unsigned not_opaque = 0;
    bool semi = false;
    for (size_t i = 3; i < pixels.size(); i += 4) {
        const unsigned value = pixels[i];
        not_opaque |= value ^ 255u;
        semi |= value - 1u < limit;
    }
    return {not_opaque != 0, semi};
}

}  // namespace

std::optional<PixelRule> choose_pixel_rule(std::span<const uint8_t> pixels, unsigned pixel_size,
                                           const std::string& tga_path, const AlphaSettings& alpha,
                                           MessageSink& sink) {
    const char* p = tga_path.c_str();
    if (pixel_size == 3) {
        if (alpha.only) {
            return std::nullopt;
        }
        return PixelRule::colour;
    }
    const AlphaFacts facts = read_alpha(pixels, alpha);
    if (alpha.skip) {
        sink.err(format_text("Skipping alpha on %s: -skipalpha set (RGB only)\n", p));
        return PixelRule::colour;
    }
    if (alpha.only) {
        // An explicit request for the alpha mask wins over the semi-transparency heuristic.
        if (!facts.has_alpha) {
            sink.err(format_text("Skipping %s (no alpha channel data)\n", p));
            return std::nullopt;
        }
        return PixelRule::mask;
    }
    if (facts.semi_transparent) {
        sink.err(
            format_text("Note %s has semi-transparent alpha (0..%d); ignoring alpha channel "
                        "(no pink cutout)\n",
                        p, *alpha.semi_threshold));
        return PixelRule::colour;
    }
    return PixelRule::cutout;
}

}  // namespace walsmith
