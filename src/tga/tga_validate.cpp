/*
 * Decides whether a TGA may be converted, testing the header before the data and stopping at the
 * first refusal. After the type test the path splits: run-length images have their origin tested
 * and their packets walked, while uncompressed ones are tested for depth, origin and file size.
 * Refusals pass through one helper that prints the message and gives the false its caller returns.
 */
#include "tga/tga_validate.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "tga/tga_reader.h"

namespace {

// Gives false so that a test can print and return in one statement, which keeps each refusal to a
// single message.
bool refuse(MessageSink& sink, const std::string& message) {
    sink.err(message);
    return false;
}

// The converter keeps rows bottom row first and columns left to right as stored, so any other
// order would come out flipped or mirrored. The top-left test comes first.
bool origin_supported(const TgaHeader& header, const char* path, MessageSink& sink) {
    if ((header.descriptor & kTgaTopLeft) != 0) {
        return refuse(
            sink, format_text("Error: %s has top-left origin. Only bottom-left origin supported.\n",
                              path));
    }
    if ((header.descriptor & kTgaRightToLeft) != 0) {
        return refuse(sink, format_text("Error: %s has right-to-left origin. Only left-to-right "
                                        "origin supported.\n",
                                        path));
    }
    return true;
}

bool validate_rle_stream(InputFile& file, const TgaHeader& header, const std::string& path,
                         MessageSink& sink) {
    // The stream starts after the ID field and any colour map, whatever the image type.
    if (!file.seek(tga_image_offset(header))) {
        // A failed seek is reported as a missing packet header, the same text as a stream that
        // ends between packets.
        return refuse(sink, format_text("Error %s: truncated RLE packet header\n", path.c_str()));
    }
    // The check starts at the current read position, so the seek above must come first.
    const RleOutcome outcome =
        check_rle_stream(file, tga_pixel_count(header), tga_pixel_size(header));
    const char* p = path.c_str();
    switch (outcome.fault) {
        case RleFault::none:
            return true;
        case RleFault::no_packet_byte:
            return refuse(sink, format_text("Error %s: truncated RLE packet header\n", p));
        case RleFault::run_past_end:
            return refuse(sink, format_text("Error %s: invalid RLE packet run (count=%d)\n", p,
                                            static_cast<int>(outcome.packet_pixels)));
        case RleFault::short_run_value:
            return refuse(sink, format_text("Error %s: truncated RLE pixel data\n", p));
        case RleFault::short_raw_data:
        case RleFault::skip_failed:
            // Both faults mean the raw data could not be stepped over and share the message after
            // the switch.
            break;
    }
    return refuse(sink, format_text("Error: %s truncated: cannot skip raw RLE data\n", p));
}

}  // namespace

bool validate_tga(const std::string& path, MessageSink& sink) {
    const char* p = path.c_str();
    auto file = InputFile::open(path);
    if (!file) {
        return refuse(sink, format_text("Error: cannot open %s\n", p));
    }
    const auto header = read_tga_header(*file);
    if (!header) {
        return refuse(sink, format_text("Error: %s truncated (cannot read header)\n", p));
    }
    const int type = header->image_type;
    if (type != kTgaTrueColor && type != kTgaGreyscale && type != kTgaTrueColorRle) {
        return refuse(sink, format_text("Error: %s has unsupported TGA type (%d)\n", p, type));
    }
    // Run-length files are settled here and never reach the depth and size tests below. Their
    // stored size depends on the packets, so the header cannot predict it; `convert_texture` tests
    // their depth itself.
    if (type == kTgaTrueColorRle) {
        return origin_supported(*header, p, sink) &&
               validate_rle_stream(*file, *header, path, sink);
    }
    if (header->pixel_depth != 24 && header->pixel_depth != 32) {
        return refuse(sink, format_text("Error: %s has unsupported pixel depth (%d)\n", p,
                                        static_cast<int>(header->pixel_depth)));
    }
    if (!origin_supported(*header, p, sink)) {
        return false;
    }
    const auto size = file->size();
    // When the size cannot be told, the file is accepted untested; data cut short then shows up
    // when the pixels are read.
    if (!size) {
        return true;
    }
    // A 64x32 image of 24 bits with no ID field or colour map needs 18 + 2048 * 24 / 8 = 6162
    // bytes. Extra bytes after the image are allowed, as only a smaller file is refused.
    const uint64_t expected =
        tga_image_offset(*header) + tga_pixel_count(*header) * header->pixel_depth / 8;
    if (*size < expected) {
        return refuse(sink, format_text("Error: %s truncated: expected %llu bytes, got %lld\n", p,
                                        static_cast<unsigned long long>(expected),
                                        static_cast<long long>(*size)));
    }
    return true;
}
