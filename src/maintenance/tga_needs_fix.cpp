/*
 * Sorts one TGA into needing repair, fine as it is, or unusable. The cheap header tests come
 * first; run-length files also have their packets walked, since damage there outweighs any wish to
 * repair. The row and column order decides what remains.
 */
#include "maintenance/tga_needs_fix.h"

#include "common/input_file.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "maintenance/repair_format.h"
#include "tga/tga_reader.h"

int tga_needs_fix(const std::string& path, MessageSink& sink) {
    auto file = InputFile::open(path);
    if (!file) {
        return kTgaLeftAlone;
    }
    const auto header = read_tga_header(*file);
    if (!header) {
        sink.err(format_text("Error: %s truncated (cannot read header)\n", path.c_str()));
        return kTgaUnusable;
    }
    if (!repair_format_supported(*header)) {
        sink.err(format_text("Skipping %s: unsupported format (type %d, depth %d)\n", path.c_str(),
                             header->image_type, header->pixel_depth));
        return kTgaUnusable;
    }
    // Type and depth alone decide here, so neither the descriptor nor the data is looked at.
    if ((header->image_type == kTgaColorMapped || header->image_type == kTgaGreyscale) &&
        header->pixel_depth == 8) {
        return kTgaNeedsFix;
    }
    // The stream follows the ID field and any colour map. A failed skip ends the walk
    // quietly; the origin and column order still decide.
    if (header->image_type == kTgaTrueColorRle && file->seek(tga_image_offset(*header))) {
        const RleOutcome outcome =
            skim_rle_stream(*file, tga_pixel_count(*header), tga_pixel_size(*header));
        // Two faults make the file unusable here. Any other one falls through to the descriptor
        // test, so it does not by itself keep the file from being rewritten.
        if (outcome.fault == RleFault::no_packet_byte) {
            sink.err(format_text("Skipping %s: truncated RLE stream\n", path.c_str()));
            return kTgaUnusable;
        }
        if (outcome.fault == RleFault::run_past_end) {
            sink.err(
                format_text("Skipping %s: corrupt RLE packet (invalid run count %u)\n"
                            "Please open and re-save this file in an image editor to repair it.\n",
                            path.c_str(), outcome.packet_pixels));
            return kTgaUnusable;
        }
    }
    // Either bit is enough: a bottom-left image stored right to left still needs the rewrite.
    return (header->descriptor & (kTgaTopLeft | kTgaRightToLeft)) != 0 ? kTgaNeedsFix
                                                                       : kTgaLeftAlone;
}
