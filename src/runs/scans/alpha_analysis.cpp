// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/scans/alpha_analysis.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/loading/tga_load.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

namespace {

// Measures how one TGA uses its alpha channel. The `analysed` test serves twice: it tells load_tga
// which files need their data, and it lets analyze_alpha leave early for other kinds. The result
// starts with every flag false, and `read` is set only when there is nothing to analyse or the
// pixels were obtained without a fault. A result without `read` has therefore had its line sent to
// the sink.
constexpr unsigned kPixelSize = 4;

bool analysed(const TgaHeader& header) {
    return (header.image_type == kTgaTrueColor || header.image_type == kTgaTrueColorRle) &&
           header.pixel_depth == 32;
}

constexpr RleFaultTexts kStreamTexts = {
    "Skipping %s: truncated RLE packet header\n",
    "Skipping %s: invalid RLE packet run count %d\n",
    "Skipping %s: truncated RLE pixel data\n",
    "Skipping %s: truncated raw RLE data\n",
};

}  // namespace

AlphaUse analyze_alpha(const std::string& tga_path, MessageSink& sink) {
    AlphaUse use;
    const char* p = tga_path.c_str();
    const TgaLoad load = load_tga(tga_path, analysed);
    if (!load.opened) {
        sink.err(format_text("Error: cannot open %s\n", p));
        return use;
    }
    const auto tga = parse_tga(load.bytes);
    if (!tga) {
        sink.err(format_text("Error: %s truncated (cannot read header)\n", p));
        return use;
    }
    if (!analysed(tga->header)) {
        // Such a file counts as read without alpha, so the folder scan passes over it without a
        // line.
        use.read = true;
        return use;
    }
    const TgaPixels read = tga_pixels(*tga);
    if (read.outcome.fault != RleFault::none) {
        // An uncompressed image can only be cut short.
        sink.err(tga->header.image_type == kTgaTrueColor
                     ? format_text("Error %s truncated: cannot read pixel data\n", p)
                     : rle_fault_text(kStreamTexts, read.outcome, tga_path));
        return use;
    }
    use.read = true;
    const uint64_t count = tga_pixel_count(tga->header);
    uint64_t semi = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // Alpha is the last of a pixel's four bytes, so pixel 2 has it at byte 2 * 4 + 3 = 11.
        const uint8_t alpha = read.pixels[i * kPixelSize + 3];
        use.has_alpha = use.has_alpha || alpha != 255;
        // Values 0, 1 and 254 make has_alpha true but are not counted as semi-transparent, which
        // leaves room for nearly clear and nearly solid pixels.
        semi += (alpha >= 2 && alpha <= 253) ? 1 : 0;
    }
    // An image without pixels would divide by zero, so it keeps is_semi false. Of 100 pixels, 10
    // semi-transparent ones give 10 percent and set the flag, while 9 do not.
    if (count > 0) {
        const float percent = static_cast<float>(semi) * 100.0f / static_cast<float>(count);
        use.is_semi = percent >= 10.0f;
    }
    return use;
}

}  // namespace walsmith
