/*
 * Takes the header and pixel data of a TGA from an open InputFile. One packet walker holds the
 * run-length rule, and checking, skimming and decoding each hand it a handler for the packet's
 * data. The file's read position is shared state: the check and skim readers start wherever it
 * stands, so their caller must seek to the image data first, while `read_tga_pixels` seeks by
 * itself and then picks the reader for the image type. Faults come back as values and nothing is
 * printed.
 */
#include "tga/tga_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/block_reader.h"

namespace {

// The stream rule: packets are taken until they cover exactly `pixel_count` pixels.
// `handle(is_run, count, first_pixel)` deals with one packet's data. `Source` is the file
// itself or a BlockReader over it.
template <typename Source, typename Handler>
RleOutcome walk_rle_packets(Source& file, uint64_t pixel_count, Handler&& handle) {
    uint64_t covered = 0;
    while (covered < pixel_count) {
        uint8_t packet = 0;
        if (!file.read_byte(packet)) {
            return {RleFault::no_packet_byte, 0};
        }
        // The low seven bits hold the count less one and the top bit marks a run: 0x83 is a run of
        // 4 pixels, 0x7F is 128 raw pixels.
        const unsigned count = (packet & 0x7Fu) + 1;
        // Tested before the packet's data is touched, so handlers can rely on `first + count`
        // staying within the image. With 10 pixels and 8 covered, a packet of 2 ends the walk and
        // one of 3 is a fault.
        if (covered + count > pixel_count) {
            return {RleFault::run_past_end, count};
        }
        const RleFault fault = handle((packet & 0x80u) != 0, count, covered);
        if (fault != RleFault::none) {
            return {fault, count};
        }
        covered += count;
    }
    return {};
}

}  // namespace

std::optional<TgaHeader> read_tga_header(InputFile& file) {
    std::array<uint8_t, kTgaHeaderSize> bytes{};
    if (file.read(bytes.data(), bytes.size()) != bytes.size()) {
        return std::nullopt;
    }
    return parse_tga_header(bytes);
}

RleOutcome check_rle_stream(InputFile& file, uint64_t pixel_count, unsigned pixel_size) {
    const auto file_size = file.size();
    return walk_rle_packets(file, pixel_count, [&](bool is_run, unsigned count, uint64_t) {
        if (is_run) {
            // The value is read only to prove it is there. `pixel_size` must not exceed the 32
            // bytes of this buffer.
            std::array<uint8_t, 32> value{};
            if (pixel_size == 0 || file.read(value.data(), pixel_size) != pixel_size) {
                return RleFault::short_run_value;
            }
            return RleFault::none;
        }
        const uint64_t length = uint64_t{count} * pixel_size;
        // Moving the read position past the end of a file can succeed, so the end of the raw data
        // is compared with the size first. When the size is unknown, the result of the skip alone
        // decides.
        if (file_size && file.position() + length > *file_size) {
            return RleFault::short_raw_data;
        }
        return file.skip(length) ? RleFault::none : RleFault::short_raw_data;
    });
}

RleOutcome skim_rle_stream(InputFile& file, uint64_t pixel_count, unsigned pixel_size) {
    return walk_rle_packets(file, pixel_count, [&](bool is_run, unsigned count, uint64_t) {
        // A run stores one pixel value however long it is, a raw packet stores one for each pixel.
        const uint64_t length = is_run ? pixel_size : uint64_t{count} * pixel_size;
        return file.skip(length) ? RleFault::none : RleFault::skip_failed;
    });
}

RleOutcome decode_rle_stream(InputFile& file, uint64_t pixel_count, unsigned pixel_size,
                             std::vector<uint8_t>& pixels) {
    // Every packet that decodes takes at least 1 + pixel_size bytes and yields at most
    // 128 pixels, so the bytes left in the file bound what the stream can fill.
    uint64_t reachable = pixel_count;
    // With 400 bytes left and 3-byte pixels, at most 100 packets fit, so no more than 12800 pixels
    // are reserved even if the header claims millions. Without a known size the full count is
    // reserved.
    if (file.size()) {
        const uint64_t packets = file.remaining() / (uint64_t{pixel_size} + 1);
        reachable = std::min(pixel_count, packets * 128);
    }
    if (!try_resize(pixels, reachable * pixel_size)) {
        return {RleFault::short_raw_data, 0};
    }
    // One packet byte each would be one library call each: the stream is read in blocks.
    BlockReader stream(file);
    auto outcome =
        walk_rle_packets(stream, pixel_count, [&](bool is_run, unsigned count, uint64_t first) {
            if (pixel_size == 0) {
                return is_run ? RleFault::short_run_value : RleFault::short_raw_data;
            }
            const uint64_t begin = first * pixel_size;
            const uint64_t end = begin + uint64_t{count} * pixel_size;
            // The first reservation counts only packets that fit whole, so a cut-off last packet
            // can reach past it. The buffer then grows, and the read below reports the missing
            // bytes.
            if (end > pixels.size() && !try_resize(pixels, end)) {
                return is_run ? RleFault::short_run_value : RleFault::short_raw_data;
            }
            // Taken after the resize, which may move the buffer.
            uint8_t* at = pixels.data() + begin;
            if (is_run) {
                if (stream.read(at, pixel_size) != pixel_size) {
                    return RleFault::short_run_value;
                }
                // The value was read straight into the first pixel of the run, so copying starts
                // at the second.
                for (unsigned i = 1; i < count; ++i) {
                    std::memcpy(at + uint64_t{i} * pixel_size, at, pixel_size);
                }
                return RleFault::none;
            }
            const size_t length = static_cast<size_t>(end - begin);
            return stream.read(at, length) == length ? RleFault::none : RleFault::short_raw_data;
        });
    // Leaves the file where the unbuffered walk would have: after the last byte it took.
    stream.release();
    if (outcome.fault == RleFault::none) {
        pixels.resize(static_cast<size_t>(pixel_count * pixel_size));
    }
    return outcome;
}

RleOutcome read_tga_pixels(InputFile& file, const TgaHeader& header, std::vector<uint8_t>& pixels) {
    const uint64_t count = tga_pixel_count(header);
    const unsigned size = tga_pixel_size(header);
    const RleOutcome short_data{RleFault::short_raw_data, 0};
    // The offset comes from the header alone, so it does not matter how far the file has been read
    // before.
    if (!file.seek(tga_image_offset(header))) {
        return short_data;
    }
    if (header.image_type == kTgaTrueColor || header.image_type == kTgaGreyscale) {
        return read_exactly(file, count * size, pixels) ? RleOutcome{} : short_data;
    }
    if (header.image_type != kTgaTrueColorRle) {
        return short_data;
    }
    return decode_rle_stream(file, count, size, pixels);
}
