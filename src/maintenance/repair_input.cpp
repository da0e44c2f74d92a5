#include "maintenance/repair_input.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "tga/tga_reader.h"

namespace {

// Reads one uncompressed block whole; `what` names it in the truncation line.
// read_exactly refuses a file too short for the block before allocating, so a failure
// with the bytes present means the memory could not be had: that prints nothing.
bool read_block(InputFile& file, bool at_block, uint64_t count, std::vector<uint8_t>& buffer,
                const char* what, const std::string& path, MessageSink& sink) {
    if (at_block && read_exactly(file, count, buffer)) {
        return true;
    }
    if (at_block && buffer.size() != count && file.remaining() >= count) {
        return false;
    }
    sink.err(format_text("Error: %s truncated (cannot read %s)\n", path.c_str(), what));
    return false;
}

void report_rle_fault(const RleOutcome& outcome, const std::string& path, MessageSink& sink) {
    switch (outcome.fault) {
        case RleFault::run_past_end:
            sink.err(format_text("Error: %s invalid RLE packet run (count=%u)\n", path.c_str(),
                                 outcome.packet_pixels));
            break;
        case RleFault::short_run_value:
            sink.err(format_text("Error: %s truncated (RLE pixel)\n", path.c_str()));
            break;
        case RleFault::short_raw_data:
            sink.err(format_text("Error: %s truncated (RLE raw data)\n", path.c_str()));
            break;
        default:
            sink.err(format_text("Error: %s truncated (RLE header)\n", path.c_str()));
            break;
    }
}

}  // namespace

bool read_repair_input(InputFile& file, const TgaHeader& header, const std::string& path,
                       MessageSink& sink, RepairInput& input) {
    const uint64_t count = tga_pixel_count(header);
    // A failed seek counts as a file that ends there.
    if (header.image_type == kTgaColorMapped) {
        // The map follows the ID field, and the pixel values follow the map.
        const bool at_map = file.seek(tga_data_offset(header));
        return read_block(file, at_map, tga_colormap_bytes(header), input.colormap, "palette", path,
                          sink) &&
               read_block(file, true, count, input.pixels, "pixel indices", path, sink);
    }
    // A colour map declared in any other image is skipped along with the ID field.
    const bool at_data = file.seek(tga_image_offset(header));
    switch (header.image_type) {
        case kTgaGreyscale:
            return read_block(file, at_data, count, input.pixels, "grayscale", path, sink);
        case kTgaTrueColor:
            return read_block(file, at_data, count * tga_pixel_size(header), input.pixels, "pixels",
                              path, sink);
        default: {
            const RleOutcome outcome =
                at_data ? decode_rle_stream(file, count, tga_pixel_size(header), input.pixels)
                        : RleOutcome{RleFault::no_packet_byte, 0};
            if (outcome.fault != RleFault::none) {
                report_rle_fault(outcome, path, sink);
                return false;
            }
            return true;
        }
    }
}
