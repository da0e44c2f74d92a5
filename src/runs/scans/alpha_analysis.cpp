// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/scans/alpha_analysis.h"

#include <array>

#include "common/input_file.h"
#include "common/message_sink.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "formats/tga/rle_stream.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

namespace {

// Measures how a 32-bit true-colour TGA uses its alpha, in one pass over the file. The header
// decides whether the image is analysed at all; then one lambda supplies bytes to the pixel
// visitor and another counts the stretches it hands back, both working on the locals of the same
// call. The `read` flag stays false on every failure, so a caller must test it before trusting the
// other two.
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
    // Starts with every flag false, so an early return after an error needs no clean-up.
    AlphaUse use;
    const char* p = tga_path.c_str();
    int error_number = 0;
    auto file = InputFile::open(tga_path, error_number);
    if (!file) {
        sink.err(format_text("Error: cannot open %s\n", p));
        return use;
    }
    std::array<uint8_t, kTgaHeaderSize> head{};
    if (file->read(head.data(), head.size()) < head.size()) {
        sink.err(format_text("Error: %s truncated (cannot read header)\n", p));
        return use;
    }
    const TgaHeader header = parse_tga_header(head);
    if (!analysed(header)) {
        // Another kind of image counts as read and without alpha, which lets the scan pass over it
        // silently.
        use.read = true;
        return use;
    }
    if (const PictureSize size = picture_size(header.width, header.height, kPixelSize);
        !within_size_limit(size)) {
        sink.err(format_text("Skipping %s: too large: %s\n", p, size_limit_reason(size).c_str()));
        return use;
    }
    // The pixels are counted as they stream from the file: neither it nor the picture is
    // held, so a picture's verdict never depends on the memory there is.
    bool at_data = file->seek(tga_image_offset(header));
    const auto read = [&](uint8_t* to, size_t count) {
        return at_data ? file->read(to, count) : size_t{0};
    };
    uint64_t semi = 0;
    const auto count_alpha = [&](const PixelStretch& stretch) {
        // A repeated stretch holds one value that stands for all its pixels. A run of 100 with
        // alpha 128 is looked at once and adds 100 to `semi`; 100 separate pixels are looked at
        // one by one and add 1 each.
        const uint64_t values = stretch.repeated ? 1 : stretch.count;
        const uint64_t each = stretch.repeated ? stretch.count : 1;
        for (uint64_t i = 0; i < values; ++i) {
            // Alpha is the last of the four bytes, so pixel 2 of a stretch has it at index 11.
            const uint8_t alpha = stretch.values[i * kPixelSize + 3];
            use.has_alpha = use.has_alpha || alpha != 255;
            // Alphas of 0, 1 and 254 count as alpha but not as semi-transparent, so a cut-out mask
            // with slightly inexact ends is not flagged.
            semi += (alpha >= 2 && alpha <= 253) ? each : 0;
        }
        return true;
    };
    const RleOutcome outcome = visit_tga_pixel_pieces(header, read, count_alpha);
    // Pixels seen before the fault may already have set `has_alpha`; it is cleared so that a
    // partly read file gives no verdict.
    if (outcome.fault != RleFault::none) {
        // An uncompressed image can only be cut short.
        use.has_alpha = false;
        sink.err(header.image_type == kTgaTrueColor
                     ? format_text("Error %s truncated: cannot read pixel data\n", p)
                     : rle_fault_text(kStreamTexts, outcome, tga_path));
        return use;
    }
    use.read = true;
    const uint64_t count = tga_pixel_count(header);
    // An image without pixels would divide by zero; it keeps `is_semi` false. Of 1000 pixels, 100
    // semi-transparent ones give 10 percent and set it, while 99 give 9.9 and do not.
    if (count > 0) {
        const float percent = static_cast<float>(semi) * 100.0f / static_cast<float>(count);
        use.is_semi = percent >= 10.0f;
    }
    return use;
}

}  // namespace walsmith
