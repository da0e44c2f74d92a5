#include "tga/tga_validate.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "tga/tga_reader.h"

namespace {

bool refuse(MessageSink& sink, const std::string& message) {
    sink.err(message);
    return false;
}

bool validate_rle_stream(InputFile& file, const TgaHeader& header, const std::string& path,
                         MessageSink& sink) {
    if (!file.skip(header.id_length)) {
        return refuse(sink, format_text("Error %s: truncated RLE packet header\n", path.c_str()));
    }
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
    if (type == kTgaTrueColorRle) {
        return validate_rle_stream(*file, *header, path, sink);
    }
    if (header->pixel_depth != 24 && header->pixel_depth != 32) {
        return refuse(sink, format_text("Error: %s has unsupported pixel depth (%d)\n", p,
                                        static_cast<int>(header->pixel_depth)));
    }
    if ((header->descriptor & kTgaTopLeft) != 0) {
        return refuse(
            sink,
            format_text("Error: %s has top-left origin. Only bottom-left origin supported.\n", p));
    }
    const auto size = file->size();
    if (!size) {
        return true;
    }
    const uint64_t expected =
        tga_data_offset(*header) + tga_pixel_count(*header) * header->pixel_depth / 8;
    if (*size < expected) {
        return refuse(sink, format_text("Error: %s truncated: expected %llu bytes, got %lld\n", p,
                                        static_cast<unsigned long long>(expected),
                                        static_cast<long long>(*size)));
    }
    return true;
}
