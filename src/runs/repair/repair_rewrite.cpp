// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_rewrite.h"

#include <optional>
#include <utility>

#include "common/atomic_file.h"
#include "common/byte_buffer.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "runs/repair/repair_format.h"
#include "runs/repair/repair_input.h"
#include "runs/repair/repair_pixels.h"
#include "runs/repair/repair_verdict.h"

namespace walsmith {

namespace {

// Turns one loaded TGA into an uncompressed bottom-left, left-to-right file and puts it in the
// destination's place. The header and input pixels are checked and taken first, then expanded into
// one output buffer, which is reordered in place and written together with a new header. A refusal
// at any stage returns false straight up to fix_tga, so nothing is written before the whole
// picture is ready. The header filled in by the first stage steers all the later ones.
bool refuse_corrupt(const std::string& source, MessageSink& sink) {
    sink.err(format_text("Skipping %s: unsupported or corrupt TGA\n", source.c_str()));
    return false;
}

// Checks the source's header and takes its pixels; on success `input` holds them.
bool take_source(const TgaLoad& load, const std::string& source, MessageSink& sink,
                 RepairInput& input, TgaHeader& header) {
    // Without an opened file there are no bytes to parse, so the error number kept by the load is
    // reported instead.
    if (!load.opened) {
        sink.err(errno_report("open TGA", source, load.error_number));
        return false;
    }
    const auto tga = parse_tga(load.bytes);
    if (!tga) {
        sink.err(format_text("Error: %s truncated (cannot read header)\n", source.c_str()));
        return false;
    }
    // Copied out before the remaining checks, because `tga` ends with this function while the
    // caller goes on using the header for expansion, flipping and writing.
    header = tga->header;
    if (!repair_format_supported(header)) {
        sink.err(format_text("Skipping %s: unsupported format (type %d, depth %d)\n",
                             source.c_str(), header.image_type, header.pixel_depth));
        return false;
    }
    // Comes after the type and depth check, so that a plainly unsupported format is named with its
    // numbers and only the rest gets the general line.
    if (!repair_handles(header)) {
        return refuse_corrupt(source, sink);
    }
    // The size is judged before the input is taken, so an image past the limit never gets as far
    // as having its pixels fetched.
    if (refuse_too_large(header, source, sink)) {
        return false;
    }
    // Only a colour-mapped image is held to this; the map fields of another type do not lead to a
    // refusal here.
    if (header.image_type == kTgaColorMapped && !colormap_usable(header)) {
        sink.err(format_text("Skipping %s: unsupported colour map (%d entries of %d bits)\n",
                             source.c_str(), header.colormap_length, header.colormap_entry_size));
        return false;
    }
    return take_repair_input(*tga, source, sink, input);
}

// Expands the source into the repaired image's pixels, in stored order.
bool expand_source(const TgaLoad& load, const std::string& source, MessageSink& sink,
                   TgaHeader& header, std::vector<uint8_t>& output) {
    RepairInput input;
    if (!take_source(load, source, sink, input, header)) {
        return false;
    }
    // Decoded run-length pixels are already the repaired ones (true colour of 24 or 32 bits,
    // kept as they are): they become the output rather than a copy of it.
    if (header.image_type == kTgaTrueColorRle) {
        output = std::move(input.decoded);
        return true;
    }
    // A value outside the map is the fault of the file and is reported as corruption. A failed
    // expansion returns false without a line.
    switch (expand_pixels(header, input.colormap, input.pixels, output)) {
        case Expansion::done:
            return true;
        case Expansion::value_outside_map:
            return refuse_corrupt(source, sink);
        default:
            return false;
    }
}

// The line that tells which conversion was done; true colour is copied silently.
std::string conversion_line(const TgaHeader& header, const std::string& source) {
    if (header.image_type == kTgaColorMapped) {
        // The question asked here is also the one that decides whether alpha bytes are stored, so
        // the line agrees with the depth of the written file.
        return format_text(repair_keeps_alpha(header)
                               ? "Fixed %s: converted 8-bit indexed -> 32-bit RGBA\n"
                               : "Fixed %s: converted 8-bit indexed -> 24-bit RGB\n",
                           source.c_str());
    }
    if (header.image_type == kTgaGreyscale) {
        return format_text("Fixed %s: converted 8-bit grayscale -> 24-bit RGB\n", source.c_str());
    }
    // An empty line is how true colour stays silent; fix_tga may still append a flip or mirror
    // line to it.
    return {};
}

}  // namespace

bool fix_tga(const TgaLoad& load, const std::string& source, const std::string& destination,
             MessageSink& sink, WriteFailures& failures) {
    // Read before anything is written: source and destination may be the same path, and after the
    // replacement these would describe the new file.
    const auto mode = permission_bits(source);
    const auto owner = file_owner(source);
    TgaHeader header;
    std::vector<uint8_t> output;
    if (!expand_source(load, source, sink, header, output)) {
        return false;
    }
    // Printed only once the destination is really replaced.
    std::string report = conversion_line(header, source);
    const unsigned pixel_size = repaired_pixel_size(header);
    // The two origin bits are handled independently, and an image with both set gets both steps.
    // Reversing rows and reversing columns give the same picture in either order. A row is width
    // times pixel size: 256 pixels of 3 bytes make 768 bytes.
    if ((header.descriptor & kTgaTopLeft) != 0) {
        flip_rows(output.data(), uint64_t{header.width} * pixel_size, header.height);
        report += format_text("Fixed %s: flipped top-left -> bottom-left\n", source.c_str());
    }
    if ((header.descriptor & kTgaRightToLeft) != 0) {
        mirror_columns(output, header.width, header.height, pixel_size);
        report +=
            format_text("Fixed %s: mirrored right-to-left -> left-to-right\n", source.c_str());
    }
    // Derived from the source's header, which is itself left unchanged so that the tests above see
    // the original origin bits.
    const auto head = serialize_tga_header(repaired_tga_header(header));
    if (const auto fault =
            write_file(destination, {head, output}, WriteMode::binary, {mode, owner})) {
        // A fault in the create step means that the temporary file could not be made; a later one
        // means that its contents could not be completed or put in place.
        sink.err(errno_report(fault->step == WriteStep::create ? "open output" : "write output",
                              destination, fault->error_number));
        // Only a failed write is noted here, not a refused source: the repair run gives a
        // different exit status when this list is not empty.
        note_write_failure(failures, destination, fault->error_number);
        return false;
    }
    // True colour that was neither flipped nor mirrored has nothing to tell.
    if (!report.empty()) {
        sink.out(report);
    }
    return true;
}

// Loads without the header filter that the verdict uses, since the rewrite needs the pixels.
bool fix_tga(const std::string& source, const std::string& destination, MessageSink& sink,
             WriteFailures& failures) {
    return fix_tga(load_tga(source), source, destination, sink, failures);
}

}  // namespace walsmith
