// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_input.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// One uncompressed block whole; `what` names it in the truncation line.
bool take_block(std::span<const uint8_t> bytes, uint64_t count, std::span<const uint8_t>& block,
                const char* what, const std::string& path, MessageSink& sink) {
    if (bytes.size() < count) {
        sink.err(format_text("Error: %s truncated (cannot read %s)\n", path.c_str(), what));
        return false;
    }
    // The test above has shown that count is no larger than bytes.size(), so narrowing it to
    // size_t loses nothing. Bytes beyond count are left out of the view and are not an error.
    block = bytes.first(static_cast<size_t>(count));
    return true;
}

// The texts fill RleFaultTexts by position, so their order matters. The second one formats a
// packet count after the path.
constexpr RleFaultTexts kStreamTexts = {
    "Error: %s truncated (RLE header)\n",
    "Error: %s invalid RLE packet run (count=%u)\n",
    "Error: %s truncated (RLE pixel)\n",
    "Error: %s truncated (RLE raw data)\n",
};

}  // namespace

// The header must already have passed repair_handles, because any type not named in a case goes to
// the run-length decoder. The views placed in `input` borrow the file's bytes, which must
// therefore outlive it.
bool take_repair_input(const TgaView& tga, const std::string& path, MessageSink& sink,
                       RepairInput& input) {
    const TgaHeader& header = tga.header;
    const uint64_t count = tga_pixel_count(header);
    switch (header.image_type) {
        // The map is taken first and && stops at the first failure, so a file too short for both
        // prints only the palette line.
        case kTgaColorMapped:
            // The map follows the ID field, and the pixel values follow the map.
            return take_block(tga.colormap, tga_colormap_bytes(header), input.colormap, "palette",
                              path, sink) &&
                   take_block(tga.image, count, input.pixels, "pixel indices", path, sink);
        case kTgaGreyscale:
            return take_block(tga.image, count, input.pixels, "grayscale", path, sink);
        case kTgaTrueColor:
            // A 10 by 10 image of 24 bits needs 100 * 3 = 300 bytes.
            return take_block(tga.image, count * tga_pixel_size(header), input.pixels, "pixels",
                              path, sink);
        default: {
            const RleOutcome outcome =
                decode_rle(tga.image, count, tga_pixel_size(header), &input.decoded);
            if (outcome.fault != RleFault::none) {
                sink.err(rle_fault_text(kStreamTexts, outcome, path));
                return false;
            }
            // The view is set only after decoding has ended, since a vector that grows may move
            // its storage.
            input.pixels = input.decoded;
            return true;
        }
    }
}

}  // namespace walsmith
