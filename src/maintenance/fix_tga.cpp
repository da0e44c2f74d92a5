#include "maintenance/fix_tga.h"

#include <optional>

#include "common/input_file.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "maintenance/repair_format.h"
#include "maintenance/repair_input.h"
#include "maintenance/repair_output.h"
#include "maintenance/repair_pixels.h"
#include "tga/tga_reader.h"

namespace {

// Reads the whole source and closes it; on success `header` and `input` hold the image.
bool read_source(const std::string& source, MessageSink& sink, TgaHeader& header,
                 RepairInput& input) {
    int error_number = 0;
    auto file = InputFile::open(source, error_number);
    if (!file) {
        sink.err(errno_report("open TGA", source, error_number));
        return false;
    }
    const auto read = read_tga_header(*file);
    if (!read) {
        sink.err(format_text("Error: %s truncated (cannot read header)\n", source.c_str()));
        return false;
    }
    header = *read;
    if (!repair_format_supported(header)) {
        sink.err(format_text("Skipping %s: unsupported format (type %d, depth %d)\n",
                             source.c_str(), header.image_type, header.pixel_depth));
        return false;
    }
    if (!repair_handles(header)) {
        sink.err(format_text("Skipping %s: unsupported or corrupt TGA\n", source.c_str()));
        return false;
    }
    if (header.image_type == kTgaColorMapped && !colormap_usable(header)) {
        sink.err(format_text("Skipping %s: unsupported colour map (%d entries of %d bits)\n",
                             source.c_str(), header.colormap_length, header.colormap_entry_size));
        return false;
    }
    return read_repair_input(*file, header, source, sink, input);
}

// The line that tells which conversion was done; 24-bit true colour is copied silently.
void report_conversion(const TgaHeader& header, const std::string& source, MessageSink& sink) {
    if (header.image_type == kTgaColorMapped) {
        sink.out(format_text("Fixed %s: converted 8-bit indexed -> 24-bit RGB\n", source.c_str()));
    } else if (header.image_type == kTgaGreyscale) {
        sink.out(
            format_text("Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", source.c_str()));
    } else if (header.pixel_depth == 32) {
        sink.out(format_text("Fixed %s: converted 32-bit -> 24-bit\n", source.c_str()));
    }
}

}  // namespace

int fix_tga(const std::string& source, const std::string& destination, MessageSink& sink) {
    const auto mode = permission_bits(source);
    TgaHeader header;
    std::vector<uint8_t> output;
    {
        RepairInput input;
        if (!read_source(source, sink, header, input)) {
            return 0;
        }
        if (!expand_to_bgr(header, input.colormap, input.pixels, output)) {
            return 0;
        }
    }
    report_conversion(header, source, sink);
    if ((header.descriptor & kTgaTopLeft) != 0) {
        flip_rows(output, header.width, header.height);
        sink.out(format_text("Fixed %s: flipped top-left -> bottom-left\n", source.c_str()));
    }
    return write_repaired_tga(destination, repaired_tga_header(header), output, mode, sink) ? 1 : 0;
}
