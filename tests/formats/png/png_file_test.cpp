// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/png/png_file.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/memory_limit.h"
#include "support/png_builder.h"
#include "support/png_fixtures.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// What a decode must hold besides its fault: the sizes agree with one another.
void expect_consistent(const PngDecode& decode) {
    ASSERT_EQ(decode.image.has_value(), decode.fault == PngFault::none);
    if (!decode.image) {
        return;
    }
    const PngImage& image = *decode.image;
    const size_t pixels = size_t{image.width} * image.height;
    EXPECT_EQ(image.pixels.size(), pixels * image.channels);
    const bool palette = image.header.colour_type == kPngPalette;
    EXPECT_EQ(image.indices.size(), palette ? pixels : 0);
    EXPECT_EQ(image.palette.empty(), !palette);
}

}  // namespace

TEST(PngFile, DecodesEachFixtureOrRefusesItWithItsFault) {
    for (const PngFixture& fixture : png_fixtures()) {
        SCOPED_TRACE(fixture.name);
        const PngDecode decode = decode_png(fixture.bytes);
        EXPECT_EQ(decode.fault, fixture.fault) << png_fault_reason(decode.fault);
        expect_consistent(decode);
        if (!decode.image || !fixture.picture) {
            continue;
        }
        const PngPicture& picture = *fixture.picture;
        const PngImage& image = *decode.image;
        EXPECT_EQ(image.width, picture.width);
        EXPECT_EQ(image.height, picture.height);
        EXPECT_EQ(image.header.bit_depth, picture.depth);
        EXPECT_EQ(image.header.colour_type, picture.colour_type);
        EXPECT_EQ(image.header.interlace_method, picture.interlaced ? 1 : 0);
        const bool alpha = picture.colour_type == kPngGreyAlpha ||
                           picture.colour_type == kPngRgba || picture.transparency.has_value();
        EXPECT_EQ(image.channels, alpha ? 4u : 3u);
        EXPECT_EQ(image.pixels, png_expected_pixels(picture));
        if (picture.colour_type != kPngPalette) {
            continue;
        }
        // The indices as stored, and the entries with their alpha.
        EXPECT_EQ(image.indices, Bytes(picture.samples.begin(), picture.samples.end()));
        ASSERT_EQ(image.palette.size(), picture.palette.size() / 3);
        const Bytes alphas = picture.transparency.value_or(Bytes{});
        for (size_t i = 0; i < image.palette.size(); ++i) {
            const PngPaletteEntry& entry = image.palette[i];
            const uint8_t alpha = i < alphas.size() ? alphas[i] : uint8_t{255};
            EXPECT_EQ(Bytes({entry.red, entry.green, entry.blue, entry.alpha}),
                      Bytes({picture.palette[3 * i], picture.palette[3 * i + 1],
                             picture.palette[3 * i + 2], alpha}));
        }
    }
}

// The header alone: nothing after IHDR is looked at, and IHDR's faults are its own.
TEST(PngFile, InspectionReadsTheSignatureAndHeaderOnly) {
    const Bytes file = png_bytes(random_png_picture(300, 20, 16, kPngRgb, true, 3));
    Bytes header_only(file.begin(), file.begin() + 33);  // signature and IHDR
    const PngInspection inspection = inspect_png(header_only);
    ASSERT_EQ(inspection.fault, PngFault::none);
    EXPECT_EQ(inspection.header->width, 300u);
    EXPECT_EQ(inspection.header->height, 20u);
    EXPECT_EQ(inspection.header->bit_depth, 16);
    EXPECT_EQ(inspection.header->colour_type, kPngRgb);
    EXPECT_EQ(inspection.header->interlace_method, 1);
    EXPECT_EQ(decode_png(header_only).fault, PngFault::no_end);
    for (const PngFixture& fixture : png_fixtures()) {
        SCOPED_TRACE(fixture.name);
        const PngInspection inspected = inspect_png(fixture.bytes);
        const PngDecode decoded = decode_png(fixture.bytes);
        if (inspected.fault != PngFault::none) {
            // Whatever the header refuses, the decode refuses alike.
            EXPECT_EQ(decoded.fault, inspected.fault);
        } else if (decoded.image) {
            EXPECT_EQ(inspected.header->width, decoded.image->width);
            EXPECT_EQ(inspected.header->height, decoded.image->height);
        }
    }
}

// The bound on the compressed bytes must not refuse the densest streams zlib makes.
TEST(PngFile, TheDensestStreamsStillDecode) {
    PngPicture picture{2048, 2048, 8, kPngGrey, false, {}, {}, {}};
    picture.samples.assign(size_t{2048} * 2048, 0);
    Bytes rows = png_filtered_rows(picture);
    std::fill(rows.begin(), rows.end(), 0);  // filter None on every row, all zeros
    std::vector<PngChunk> chunks = png_chunks({1, 1, 8, kPngGrey, false, {0}, {}, {}});
    chunks[0].data = png_header_data(2048, 2048, 8, kPngGrey);
    chunks[1].data = zlib_compress(rows, 9);
    ASSERT_GT(rows.size() / chunks[1].data.size(), 1000u);
    const PngDecode decode = decode_png(png_file(chunks));
    ASSERT_EQ(decode.fault, PngFault::none);
    EXPECT_EQ(decode.image->pixels, Bytes(size_t{2048} * 2048 * 3, 0));
}

namespace {

// Decodes declarations of far more pixels than their bytes hold; 0 when each is refused.
int decode_huge_declarations(const std::filesystem::path&) {
    const struct {
        uint32_t width;
        uint32_t height;
        uint8_t depth;
        uint8_t colour_type;
        PngFault fault;
    } claims[] = {
        {65535, 65535, 16, kPngRgba, PngFault::too_large},
        {46340, 46340, 8, kPngPalette, PngFault::too_large},
        // Under the size limit, but over far fewer compressed bytes than it needs.
        {25000, 25000, 8, kPngGrey, PngFault::short_stream},
        {16384, 32768, 16, kPngGreyAlpha, PngFault::too_large},
        // Pixels under the limit, their 16-bit rows over it.
        {16384, 32767, 16, kPngRgba, PngFault::too_large},
        {30000, 16384, 1, kPngGrey, PngFault::short_stream},
    };
    int failures = 0;
    for (const auto& claim : claims) {
        std::vector<PngChunk> chunks = {
            {"IHDR", png_header_data(claim.width, claim.height, claim.depth, claim.colour_type)},
            {"PLTE", {1, 2, 3}},
            {"IDAT", zlib_compress(Bytes(1000, 0))},
            {"IEND", {}},
        };
        if (claim.colour_type != kPngPalette) {
            chunks.erase(chunks.begin() + 1);
        }
        failures += decode_png(png_file(chunks)).fault == claim.fault ? 0 : 1;
    }
    return failures;
}

}  // namespace

TEST(PngFile, HugeDeclarationsAreRefusedBeforeAnyAllocation) {
    TempFolder folder;
    const LimitedRun run = run_with_memory_limit(decode_huge_declarations, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.resident, kResidentCeiling);
}

// Every shorter copy of a valid file is refused; every bit flip gives a decode or a fault
// (never a read out of bounds, under the sanitizers), and one inside a chunk whose CRC the
// decoder checks is refused.
TEST(PngFile, TruncationsAndBitFlipsDecodeOrRefuse) {
    for (const PngFixture& source : png_sweep_sources()) {
        SCOPED_TRACE(source.name);
        const Bytes& file = source.bytes;
        for (size_t size = 0; size < file.size(); ++size) {
            const PngDecode decode = decode_png(Bytes(file.begin(), file.begin() + size));
            EXPECT_NE(decode.fault, PngFault::none) << "cut to " << size;
            expect_consistent(decode);
        }
        // The bytes whose damage a CRC shows. A flip in tRNS's type makes another ancillary
        // chunk, skipped like any other: its data and CRC are checked, not its name.
        std::vector<bool> checked(file.size(), false);
        for (const PngChunkSpan& chunk : png_chunk_spans(file)) {
            const bool critical = (chunk.type[0] & 0x20) == 0;
            if (critical || chunk.type == "tRNS") {
                std::fill(checked.begin() + static_cast<std::ptrdiff_t>(chunk.offset) +
                              (critical ? 4 : 8),
                          checked.begin() + static_cast<std::ptrdiff_t>(chunk.end), true);
            }
        }
        for (size_t at = 0; at < file.size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes damaged = file;
                damaged[at] ^= static_cast<uint8_t>(1u << bit);
                const PngDecode decode = decode_png(damaged);
                expect_consistent(decode);
                if (checked[at]) {
                    EXPECT_NE(decode.fault, PngFault::none) << "byte " << at << " bit " << bit;
                }
            }
        }
    }
}

TEST(PngFile, EachFaultHasItsOwnReason) {
    std::set<std::string> reasons;
    EXPECT_STREQ(png_fault_reason(PngFault::none), "");
    for (int f = 1; f <= static_cast<int>(PngFault::out_of_memory); ++f) {
        const std::string reason = png_fault_reason(static_cast<PngFault>(f));
        EXPECT_FALSE(reason.empty()) << f;
        EXPECT_TRUE(reasons.insert(reason).second) << reason;
    }
}
