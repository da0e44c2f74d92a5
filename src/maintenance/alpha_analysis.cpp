/*
 * Decides whether a TGA makes use of its alpha channel and whether a notable share of it is partly
 * transparent. The header settles any file that is not 32-bit true colour before its pixels are
 * touched; the rest are loaded whole and their alpha bytes counted. A failure prints one line and
 * returns without setting `read`, so callers test `read` before they trust the other two answers.
 */
#include "maintenance/alpha_analysis.h"

#include <vector>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "tga/tga_reader.h"

namespace {

constexpr unsigned kPixelSize = 4;

// Gives false after printing why the pixels could not be read.
bool read_pixels(InputFile& file, const TgaHeader& header, const std::string& path,
                 std::vector<uint8_t>& pixels, MessageSink& sink) {
    const char* p = path.c_str();
    const RleOutcome outcome = read_tga_pixels(file, header, pixels);
    // An uncompressed image has no packets, so whatever the fault, it gets this one line. The
    // switch below therefore words its messages for run-length files.
    if (header.image_type == kTgaTrueColor && outcome.fault != RleFault::none) {
        sink.err(format_text("Error %s truncated: cannot read pixel data\n", p));
        return false;
    }
    switch (outcome.fault) {
        case RleFault::none:
            return true;
        case RleFault::no_packet_byte:
            sink.err(format_text("Skipping %s: truncated RLE packet header\n", p));
            break;
        case RleFault::run_past_end:
            sink.err(format_text("Skipping %s: invalid RLE packet run count %d\n", p,
                                 static_cast<int>(outcome.packet_pixels)));
            break;
        case RleFault::short_run_value:
            sink.err(format_text("Skipping %s: truncated RLE pixel data\n", p));
            break;
        case RleFault::short_raw_data:
        case RleFault::skip_failed:
            sink.err(format_text("Skipping %s: truncated raw RLE data\n", p));
            break;
    }
    return false;
}

}  // namespace

AlphaUse analyze_alpha(const std::string& tga_path, MessageSink& sink) {
    AlphaUse use;
    auto file = InputFile::open(tga_path);
    if (!file) {
        sink.err(format_text("Error: cannot open %s\n", tga_path.c_str()));
        return use;
    }
    const auto header = read_tga_header(*file);
    if (!header) {
        sink.err(format_text("Error: %s truncated (cannot read header)\n", tga_path.c_str()));
        return use;
    }
    const bool analysed =
        (header->image_type == kTgaTrueColor || header->image_type == kTgaTrueColorRle) &&
        header->pixel_depth == 32;
    // Such a file counts as read with nothing found: the caller sees no alpha and no error.
    if (!analysed) {
        use.read = true;
        return use;
    }
    std::vector<uint8_t> pixels;
    if (!read_pixels(*file, *header, tga_path, pixels, sink)) {
        return use;
    }
    use.read = true;
    const uint64_t count = tga_pixel_count(*header);
    uint64_t semi = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // Alpha is the fourth byte of a pixel, so pixel 2 has it at index 2 * 4 + 3 = 11. The
        // fixed step of 4 holds because other depths have already returned.
        const uint8_t alpha = pixels[i * kPixelSize + 3];
        use.has_alpha = use.has_alpha || alpha != 255;
        // Values 0, 1, 254 and 255 count as fully clear or fully opaque. An image whose lowest
        // alpha is 254 thus has alpha but no semi-transparent pixels.
        semi += (alpha >= 2 && alpha <= 253) ? 1 : 0;
    }
    // An image without pixels would divide by zero here. For 1000 pixels, 100 semi-transparent
    // ones give 10.0 and set the flag, while 99 give 9.9 and do not.
    if (count > 0) {
        const float percent = static_cast<float>(semi) * 100.0f / static_cast<float>(count);
        use.is_semi = percent >= 10.0f;
    }
    return use;
}
