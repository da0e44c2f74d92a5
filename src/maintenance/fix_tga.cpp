/*
 * Turns one TGA into its repaired form in stages, each of which ends the job when it fails: vet
 * the header, load the data, expand it in memory, reorder rows and columns, then write. The header
 * and the output buffer are filled by the early stages and shared by the later ones. The messages
 * about what was done are gathered along the way and held back until the write has succeeded.
 */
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

// Gives false in every case, so a caller can print the line and fail in one return statement.
bool refuse_corrupt(const std::string& source, MessageSink& sink) {
    sink.err(format_text("Skipping %s: unsupported or corrupt TGA\n", source.c_str()));
    return false;
}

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
    // The header is copied out because the later stages still need it after the file has been
    // closed.
    header = *read;
    // This first test takes type and depth separately, so true colour with 8 bits per pixel passes
    // it. The pairing test after it catches that file and reports it as corrupt instead of
    // unsupported.
    if (!repair_format_supported(header)) {
        sink.err(format_text("Skipping %s: unsupported format (type %d, depth %d)\n",
                             source.c_str(), header.image_type, header.pixel_depth));
        return false;
    }
    if (!repair_handles(header)) {
        return refuse_corrupt(source, sink);
    }
    // Checked before any data is read, because the pixels of a colour-mapped image are mere
    // indices and mean nothing without a usable map.
    if (header.image_type == kTgaColorMapped && !colormap_usable(header)) {
        sink.err(format_text("Skipping %s: unsupported colour map (%d entries of %d bits)\n",
                             source.c_str(), header.colormap_length, header.colormap_entry_size));
        return false;
    }
    return read_repair_input(*file, header, source, sink, input);
}

// Reads and expands the source into the repaired image's pixels, in stored order.
bool expand_source(const std::string& source, MessageSink& sink, TgaHeader& header,
                   std::vector<uint8_t>& output) {
    // The raw input lives only in this function, so its memory is given back before the rows are
    // reordered and written.
    RepairInput input;
    if (!read_source(source, sink, header, input)) {
        return false;
    }
    switch (expand_pixels(header, input.colormap, input.pixels, output)) {
        case Expansion::done:
            return true;
        case Expansion::value_outside_map:
            return refuse_corrupt(source, sink);
        // Any other outcome fails without a line of its own.
        default:
            return false;
    }
}

// The line that tells which conversion was done; true colour is copied silently.
std::string conversion_line(const TgaHeader& header, const std::string& source) {
    if (header.image_type == kTgaColorMapped) {
        return format_text(repair_keeps_alpha(header)
                               ? "Fixed %s: converted 8-bit indexed -> 32-bit RGBA\n"
                               : "Fixed %s: converted 8-bit indexed -> 24-bit RGB\n",
                           source.c_str());
    }
    if (header.image_type == kTgaGreyscale) {
        return format_text("Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", source.c_str());
    }
    // The empty text lets the caller append flip and mirror lines, or print nothing if there are
    // none.
    return {};
}

}  // namespace

int fix_tga(const std::string& source, const std::string& destination, MessageSink& sink) {
    // Both are taken before the write: when source and destination are the same path, asking
    // afterwards would describe the new file and no longer the old one.
    const auto mode = permission_bits(source);
    const auto owner = file_owner(source);
    TgaHeader header;
    std::vector<uint8_t> output;
    if (!expand_source(source, sink, header, output)) {
        return 0;
    }
    // Printed only once the destination is really replaced.
    std::string report = conversion_line(header, source);
    const unsigned pixel_size = repaired_pixel_size(header);
    // The two descriptor bits are tested independently, so an image with both set is flipped and
    // then mirrored, and reports two lines in that order. The tests use the source header, since
    // the pixels are still in the source's stored order at this point.
    if ((header.descriptor & kTgaTopLeft) != 0) {
        flip_rows(output, header.width, header.height, pixel_size);
        report += format_text("Fixed %s: flipped top-left -> bottom-left\n", source.c_str());
    }
    if ((header.descriptor & kTgaRightToLeft) != 0) {
        mirror_columns(output, header.width, header.height, pixel_size);
        report +=
            format_text("Fixed %s: mirrored right-to-left -> left-to-right\n", source.c_str());
    }
    if (!write_repaired_tga(destination, repaired_tga_header(header), output, mode, owner, sink)) {
        return 0;
    }
    // A run-length true-colour file that needs no reordering has nothing to report, yet still
    // counts as written.
    if (!report.empty()) {
        sink.out(report);
    }
    return 1;
}
