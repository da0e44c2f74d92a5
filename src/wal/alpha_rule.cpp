// SPDX-License-Identifier: GPL-2.0-or-later
#include "wal/alpha_rule.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

struct AlphaFacts {
    bool has_alpha = false;
    bool semi_transparent = false;
};

// Looks at every fourth byte from index 3, so the pixels must be four bytes each. With a threshold
// of 250, values 1 to 249 count as semi-transparent, while 0 and 250 only show that alpha is
// present.
AlphaFacts read_alpha(std::span<const uint8_t> pixels, const AlphaSettings& alpha) {
    AlphaFacts facts;
    for (size_t i = 3; i < pixels.size(); i += 4) {
        const int value = pixels[i];
        facts.has_alpha = facts.has_alpha || value != 255;
        facts.semi_transparent = facts.semi_transparent || (alpha.semi_threshold && value > 0 &&
                                                            value < *alpha.semi_threshold);
    }
    return facts;
}

}  // namespace

// The order of the tests sets which option wins: `skip` before `only`, and both before the
// semi-transparency test. Nothing returned means the texture is not to be converted.
std::optional<PixelRule> choose_pixel_rule(std::span<const uint8_t> pixels, unsigned pixel_size,
                                           const std::string& tga_path, const AlphaSettings& alpha,
                                           MessageSink& sink) {
    const char* p = tga_path.c_str();
    // Three-byte pixels carry no alpha, so a mask request drops them without a message. Any other
    // size is read as four bytes.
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
    // Set only when a threshold was given, so the message can dereference it.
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
