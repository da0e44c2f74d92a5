// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/png_source.h"

#include <utility>

#include "common/byte_buffer.h"
#include "common/message_sink.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "core/loading/png_load.h"
#include "formats/png/png_file.h"

namespace walsmith {

namespace {

SourceRefusal decoder_refusal(PngFault fault) {
    // A file too large for memory is no damage that saving it again mends.
    const bool memory = fault == PngFault::out_of_memory;
    return {memory ? SourceFault::pixel_memory : SourceFault::decoder,
            {},
            png_fault_reason(fault),
            !memory && fault != PngFault::too_large};
}

// Why a file read whole is refused before it is decoded, if it is.
SourceRefusal load_refusal(const SourceFile& file) {
    SourceRefusal refusal;
    if (!file.load.opened) {
        refusal.fault = SourceFault::cannot_open;
    } else if (!file.held) {
        refusal.fault = SourceFault::file_memory;
    }
    return refusal;
}

}  // namespace

std::optional<PictureSides> png_sides(std::span<const uint8_t> head) {
    const PngInspection png = inspect_png(head);
    if (!png.header) {
        return std::nullopt;
    }
    return PictureSides{png.header->width, png.header->height};
}

std::optional<PictureMemory> png_memory(std::span<const uint8_t> head, bool) {
    const auto sides = png_sides(head);
    if (!sides) {
        return std::nullopt;
    }
    // The fewest bytes a pixel takes once decoded (RGB): past the limit so, refused by its
    // header.
    if (!within_size_limit(picture_size(sides->width, sides->height, 3))) {
        return std::nullopt;
    }
    const uint64_t count = uint64_t{sides->width} * sides->height;
    // RGBA at most, and a palette image's indices (or its colours painted from them).
    return PictureMemory{count, count * 5};
}

// Its decoder needs every chunk up to IEND: whatever the reading, the whole file.
SourceFile load_png_source(const std::string& path, SourceReading, const BeforeRest& before_rest) {
    PngLoad load = load_png(path, before_rest);
    SourceFile file;
    file.path = path;
    file.load.error_number = load.error_number;
    file.load.opened = load.bytes.has_value() || load.error_number == 0;
    file.held = load.bytes.has_value();
    if (load.bytes) {
        file.load.bytes = std::move(*load.bytes);
    }
    return file;
}

bool gate_png_source(const SourceFile& file, bool, MessageSink& sink) {
    const char* p = file.path.c_str();
    switch (load_refusal(file).fault) {
        case SourceFault::cannot_open:
            sink.err(format_text("Error: cannot open %s\n", p));
            return false;
        case SourceFault::file_memory:
            sink.err(format_text("Error: %s: %s\n", p, png_fault_reason(PngFault::out_of_memory)));
            return false;
        default:
            return true;
    }
}

SourceDecode decode_png_source(const std::string& path, std::span<const uint8_t> bytes,
                               std::vector<uint8_t>* owned, bool indexed, MessageSink& sink) {
    PngDecode decode = decode_png(bytes);
    if (owned != nullptr) {
        free_buffer(*owned);
    }
    PngSourceRead read = read_png_source(std::move(decode), indexed);
    SourceDecode decoded{std::move(read.image), {}};
    if (!decoded.image) {
        sink.err(format_text("Error: %s: %s\n", path.c_str(), png_fault_reason(read.fault)));
        decoded.refusal = decoder_refusal(read.fault);
    }
    return decoded;
}

SourceCheck check_png_source(const SourceFile& file, bool indexed) {
    if (const SourceRefusal refusal = load_refusal(file); refusal.fault != SourceFault::none) {
        return {refusal, std::nullopt};
    }
    BufferSink unheard;
    return decoded_check(decode_png_source(file.path, file.load.bytes, nullptr, indexed, unheard));
}

}  // namespace walsmith
