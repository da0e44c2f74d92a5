#include "wal/alpha_rule.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace {

struct AlphaFacts {
    bool has_alpha = false;
    bool semi_transparent = false;
};

AlphaFacts read_alpha(const std::vector<uint8_t>& pixels, const RunOptions& options) {
    AlphaFacts facts;
    for (size_t i = 3; i < pixels.size(); i += 4) {
        const int alpha = pixels[i];
        facts.has_alpha = facts.has_alpha || alpha != 255;
        facts.semi_transparent =
            facts.semi_transparent ||
            (options.alphathreshsemi_given && alpha > 0 && alpha < options.semi_threshold);
    }
    return facts;
}

}  // namespace

std::optional<PixelRule> choose_pixel_rule(const std::vector<uint8_t>& pixels, unsigned pixel_size,
                                           const std::string& tga_path, const RunOptions& options,
                                           MessageSink& sink) {
    const char* p = tga_path.c_str();
    if (pixel_size == 3) {
        if (options.onlyalpha) {
            return std::nullopt;
        }
        return PixelRule::colour;
    }
    const AlphaFacts facts = read_alpha(pixels, options);
    if (options.skipalpha) {
        sink.err(format_text("Skipping alpha on %s: -skipalpha set (RGB only)\n", p));
        return PixelRule::colour;
    }
    if (options.onlyalpha) {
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
                        p, options.semi_threshold));
        return PixelRule::colour;
    }
    return PixelRule::cutout;
}
