// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace walsmith {

// The run-length packets of a TGA image (types 9 and 10): one decoder, which says which fault
// ended a stream, and the texts each mode gives those faults.

// What ended a run-length packet stream early.
enum class RleFault {
    none,
    no_packet_byte,   // the stream ended between packets
    run_past_end,     // a packet would cover pixels beyond the image
    short_run_value,  // a run packet's pixel value is cut short (or has no bytes)
    short_raw_data,   // a raw packet's pixel values are cut short
};

struct RleOutcome {
    RleFault fault = RleFault::none;
    unsigned packet_pixels = 0;  // pixel count (1..128) of the packet that failed
};

// Whether the pixel values of the packets must be present, or are only stepped over (a value
// cut short then ends the stream at its next packet byte instead).
enum class RleValues { present, stepped_over };

// Pixels in stored order as a reader meets them: `count` pixels from pixel `first` on, each
// `pixel_size` bytes, either one value repeated (a run-length packet's run) or `count` values
// one after another.
struct PixelStretch {
    uint64_t first = 0;
    uint64_t count = 0;
    bool repeated = false;
    const uint8_t* values = nullptr;
};

namespace rle_detail {

// How far a walk over a stream that arrives in pieces has come: the pixels its packets have
// covered, and of the piece last walked the bytes of its whole packets, and whether it ended
// inside a packet that the next piece goes on with.
struct Progress {
    uint64_t covered = 0;
    uint64_t used = 0;
    bool more = false;
};

// The packet loop of the one run-length decoder, over `piece`, the stream from where the
// whole packets before it ended; `last` when no bytes follow it. With `stores`, each packet's
// values must be present and go to `store(stretch)`, whose false ends the stream (the packet's
// value counts as cut short); without, packets are only counted. A piece that is not the last
// stops before a packet it does not hold whole; the outcome is then none.
template <typename Store>
RleOutcome walk_piece(std::span<const uint8_t> piece, bool last, Progress& progress,
                      uint64_t pixel_count, unsigned pixel_size, RleValues values, bool stores,
                      Store&& store) {
    const uint64_t size = piece.size();
    uint64_t at = 0;
    uint64_t& covered = progress.covered;
    progress.more = false;
    while (covered < pixel_count) {
        if (at >= size) {
            if (!last) {
                progress.more = true;
                break;
            }
            return {RleFault::no_packet_byte, 0};
        }
        const uint8_t packet = piece[static_cast<size_t>(at)];
        const unsigned count = (packet & 0x7Fu) + 1;
        if (covered + count > pixel_count) {
            return {RleFault::run_past_end, count};
        }
        const bool is_run = (packet & 0x80u) != 0;
        const uint64_t length = is_run ? pixel_size : uint64_t{count} * pixel_size;
        if (!last && length >= size - at) {
            progress.more = true;
            break;
        }
        ++at;
        if (values == RleValues::stepped_over) {
            at += length;
            covered += count;
            continue;
        }
        const RleFault short_value = is_run ? RleFault::short_run_value : RleFault::short_raw_data;
        // A run needs a value of at least one byte; raw packets of zero-byte pixels are only
        // an error to a decoder that must store them.
        if ((is_run || stores) && pixel_size == 0) {
            return {short_value, count};
        }
        if (length > size - at) {
            return {short_value, count};
        }
        if (stores && !store(PixelStretch{covered, count, is_run, piece.data() + at})) {
            return {short_value, count};
        }
        at += length;
        covered += count;
    }
    progress.used = at;
    return {};
}

// The same over a whole stream.
template <typename Store>
RleOutcome walk_packets(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                        RleValues values, bool stores, Store&& store) {
    Progress progress;
    return walk_piece(stream, true, progress, pixel_count, pixel_size, values, stores, store);
}

}  // namespace rle_detail

// The one run-length decoder. Packets are taken from `stream` until they cover exactly
// `pixel_count` pixels of `pixel_size` bytes, and with `pixels` given, the pixels are
// stored there one after another. The buffer is had only once the stream has been walked
// whole, so a huge header over a short stream costs no memory. A failed allocation gives
// short_raw_data.
RleOutcome decode_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                      std::vector<uint8_t>* pixels, RleValues values = RleValues::present);

// The same decoder handing each packet to `visit(const PixelStretch&)` instead of storing
// it, so that a reader of a picture far larger than memory holds no more than its stream;
// a false from `visit` stops the stream as a value cut short would.
template <typename Visit>
RleOutcome visit_rle(std::span<const uint8_t> stream, uint64_t pixel_count, unsigned pixel_size,
                     Visit&& visit) {
    return rle_detail::walk_packets(stream, pixel_count, pixel_size, RleValues::present, true,
                                    visit);
}

// The same decoder over a stream read a piece at a time, so that neither the stream nor the
// picture is held: `read(uint8_t* to, size_t count)` gives the stream's next bytes, as many as
// asked for until it ends. What is visited, and the outcome, are visit_rle's over the whole
// stream. The pieces are `window` bytes (or, if that is less, the longest packet's and one).
inline constexpr size_t kRleWindow = size_t{1} << 18;
template <typename Read, typename Visit>
RleOutcome visit_rle_pieces(Read&& read, uint64_t pixel_count, unsigned pixel_size, Visit&& visit,
                            size_t window_bytes = kRleWindow) {
    std::vector<uint8_t> window(std::max<size_t>(window_bytes, 2 + 128 * size_t{pixel_size}));
    rle_detail::Progress progress;
    size_t held = 0;
    bool last = false;
    for (;;) {
        const size_t got = read(window.data() + held, window.size() - held);
        held += got;
        last = held < window.size();
        const RleOutcome outcome =
            rle_detail::walk_piece(std::span<const uint8_t>(window.data(), held), last, progress,
                                   pixel_count, pixel_size, RleValues::present, true, visit);
        if (!progress.more) {
            return outcome;
        }
        // The packet the piece ended inside moves to the front, to be read on with.
        const auto used = static_cast<size_t>(progress.used);
        std::copy(window.begin() + static_cast<std::ptrdiff_t>(used),
                  window.begin() + static_cast<std::ptrdiff_t>(held), window.begin());
        held -= used;
    }
}

// The texts one mode gives the faults of a run-length stream: printf patterns taking the
// path, and for a run past the end then the packet's pixel count as an int.
struct RleFaultTexts {
    const char* no_packet_byte;
    const char* run_past_end;
    const char* short_run_value;
    const char* short_raw_data;
};

// The mode's text for `outcome` (nothing for none).
std::string rle_fault_text(const RleFaultTexts& texts, const RleOutcome& outcome,
                           const std::string& path);

}  // namespace walsmith
