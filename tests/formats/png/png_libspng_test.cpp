// SPDX-License-Identifier: GPL-2.0-or-later
// The decoder against libspng, a maintained decoder, over every fixture and the sweeps: both
// refuse a file, or both decode it to the same RGBA pixels (libspng's 16-bit output rounded
// to 8 bits as the decoder rounds). The files where they part, by the decoder's choice, are
// listed with the reason.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "formats/png/png_file.h"
#include "support/png_builder.h"
#include "support/png_fixtures.h"

#ifdef WALSMITH_LIBSPNG
#include <spng.h>
#endif

using namespace walsmith;

#ifdef WALSMITH_LIBSPNG

namespace {

using Bytes = std::vector<uint8_t>;

struct Reading {
    bool asked = true;  // false: a row too long to ask libspng for
    bool decoded = false;
    bool compared = true;  // false: decoded a row at a time, the pixels not kept
    int error = 0;
    Bytes rgba;
};

// Images of more than this are decoded by libspng a row at a time into one row's buffer: a
// damaged header may declare gigabytes, and libspng checks the header's CRC only then.
constexpr uint64_t kLargestKept = uint64_t{16} << 20;
constexpr uint64_t kLargestRow = uint64_t{64} << 20;

// libspng as the comparison needs it: critical chunks with a bad CRC refused and ancillary
// ones dropped (the decoder checks only the ancillary chunk it reads, tRNS); the chunk and
// image limits at PNG's own, 2^31 - 1; tRNS applied; 16-bit images decoded as RGBA16.
Reading read_with_libspng(const Bytes& file) {
    Reading reading;
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_chunk_limits(ctx.get(), kPngLargestValue, SIZE_MAX);
    spng_set_image_limits(ctx.get(), kPngLargestValue, kPngLargestValue);
    spng_set_png_buffer(ctx.get(), file.data(), file.size());
    spng_ihdr ihdr{};
    if ((reading.error = spng_get_ihdr(ctx.get(), &ihdr)) != 0) {
        return reading;
    }
    const bool wide = ihdr.bit_depth == 16;
    const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    const uint64_t row = uint64_t{ihdr.width} * (wide ? 8 : 4);
    if (row > kLargestRow) {
        reading.asked = false;
        return reading;
    }
    Bytes out;
    if (row * ihdr.height > kLargestKept) {
        reading.compared = false;
        reading.error = spng_decode_image(ctx.get(), nullptr, 0, format,
                                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        out.resize(static_cast<size_t>(row));
        while (reading.error == 0) {
            reading.error = spng_decode_row(ctx.get(), out.data(), out.size());
        }
        reading.decoded = reading.error == SPNG_EOI;
        return reading;
    }
    out.resize(static_cast<size_t>(row * ihdr.height));
    reading.error = spng_decode_image(ctx.get(), out.data(), out.size(), format, SPNG_DECODE_TRNS);
    if (reading.error != 0) {
        return reading;
    }
    reading.decoded = true;
    if (!wide) {
        reading.rgba = std::move(out);
        return reading;
    }
    for (size_t at = 0; at + 1 < out.size(); at += 2) {
        uint16_t sample = 0;
        std::memcpy(&sample, &out[at], 2);  // host order
        reading.rgba.push_back(png_round_16(sample));
    }
    return reading;
}

Bytes rgba_of(const PngImage& image) {
    if (image.channels == 4) {
        return image.pixels;
    }
    Bytes rgba;
    for (size_t at = 0; at < image.pixels.size(); at += 3) {
        rgba.insert(rgba.end(), image.pixels.begin() + at, image.pixels.begin() + at + 3);
        rgba.push_back(255);
    }
    return rgba;
}

enum class Outcome { agree, differ };

// Decodes `file` both ways. Where they part, the decoder must be the one that refuses, and
// `listed` must say why.
Outcome compare(const Bytes& file, const char* listed, std::map<std::string, int>& differences) {
    const PngDecode ours = decode_png(file);
    const Reading theirs = read_with_libspng(file);
    if (!theirs.asked) {
        EXPECT_FALSE(ours.image.has_value());  // rows of 64 MiB are past the size limit
        return Outcome::agree;
    }
    if (ours.image && theirs.decoded) {
        if (theirs.compared) {
            EXPECT_EQ(rgba_of(*ours.image), theirs.rgba);
        }
        return Outcome::agree;
    }
    if (!ours.image && !theirs.decoded) {
        return Outcome::agree;
    }
    EXPECT_TRUE(listed != nullptr && !ours.image)
        << "decoder: " << png_fault_reason(ours.fault)
        << "; libspng: " << (theirs.decoded ? "decodes" : spng_strerror(theirs.error));
    if (listed != nullptr) {
        ++differences[listed];
    }
    return Outcome::differ;
}

// The reason a damaged copy of a valid file may part, from where the damage is and what the
// decoder says of it.
const char* sweep_reason(size_t damage_at, const Bytes& intact, PngFault ours) {
    if (ours == PngFault::bad_chunk_type) {
        return kChunkTypeLetters;
    }
    size_t last_image_data = SIZE_MAX;
    for (const PngChunkSpan& chunk : png_chunk_spans(intact)) {
        if (chunk.type == "IDAT") {
            last_image_data = chunk.offset;
        }
        if (chunk.type == "tRNS" && damage_at >= chunk.offset && damage_at < chunk.end) {
            return kDropsTransparency;
        }
    }
    return damage_at >= last_image_data ? kAfterImageData : nullptr;
}

}  // namespace

TEST(PngLibspng, AgreesOnEveryFixtureBarTheListedChoices) {
    std::map<std::string, int> differences;
    for (const PngFixture& fixture : png_fixtures()) {
        SCOPED_TRACE(fixture.name);
        const Outcome outcome = compare(fixture.bytes, fixture.libspng_differs, differences);
        // The list stays true: a file listed as parting does part.
        EXPECT_EQ(outcome == Outcome::differ, fixture.libspng_differs != nullptr);
    }
}

TEST(PngLibspng, AgreesOnTheSweepsBarTheListedChoices) {
    std::map<std::string, int> differences;
    for (const PngFixture& source : png_sweep_sources()) {
        SCOPED_TRACE(source.name);
        const Bytes& file = source.bytes;
        for (size_t size = 0; size < file.size(); ++size) {
            SCOPED_TRACE("cut to " + std::to_string(size));
            const Bytes cut(file.begin(), file.begin() + size);
            compare(cut, sweep_reason(size, file, decode_png(cut).fault), differences);
        }
        for (size_t at = 0; at < file.size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
                Bytes damaged = file;
                damaged[at] ^= static_cast<uint8_t>(1u << bit);
                compare(damaged, sweep_reason(at, file, decode_png(damaged).fault), differences);
            }
        }
    }
    for (const auto& [reason, count] : differences) {
        std::printf("%d damaged copies part from libspng: %s\n", count, reason.c_str());
    }
}

#else

TEST(PngLibspng, AgreesOnEveryFixtureBarTheListedChoices) {
    GTEST_SKIP() << "libspng was not found when the build was configured (Debian: libspng-dev)";
}

#endif
