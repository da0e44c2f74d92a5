// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "formats/wal/wal_header.h"

using namespace walsmith;

namespace {

// Reads up to the first zero byte, so the 32-byte field must hold one.
std::string stored_name(const WalHeader& header) {
    return std::string(header.name.data());
}

}  // namespace

TEST(MakeWalHeader, OffsetsAndSizes) {
    struct SizeCase {
        uint32_t width, height;
        std::array<uint32_t, 4> offsets;
        std::array<uint64_t, 4> sizes;
        uint64_t file_size;
    };
    // A level's size is the whole area divided by 4 for each step and rounded down, not the
    // product of halved sides. For 3 x 3 that is 9 / 4 = 2, where halved sides would give 1, and 1
    // x 8 still has 2 bytes at level 1. Each offset is the one before plus that level's size,
    // starting at 100, so empty levels share an offset. The largest case has offsets above the
    // signed 32-bit range that still fit unsigned ones.
    const std::vector<SizeCase> cases = {
        {16, 16, {100, 356, 420, 436}, {256, 64, 16, 4}, 440},
        {8, 8, {100, 164, 180, 184}, {64, 16, 4, 1}, 185},
        {4, 4, {100, 116, 120, 121}, {16, 4, 1, 0}, 121},
        {2, 2, {100, 104, 105, 105}, {4, 1, 0, 0}, 105},
        {1, 1, {100, 101, 101, 101}, {1, 0, 0, 0}, 101},
        {0, 7, {100, 100, 100, 100}, {0, 0, 0, 0}, 100},
        {7, 0, {100, 100, 100, 100}, {0, 0, 0, 0}, 100},
        {3, 3, {100, 109, 111, 111}, {9, 2, 0, 0}, 111},
        {1, 8, {100, 108, 110, 110}, {8, 2, 0, 0}, 110},
        {12, 4, {100, 148, 160, 163}, {48, 12, 3, 0}, 163},
        {65535,
         32767,
         {100, 2147385445u, 2684231781u, 2818443365u},
         {2147385345u, 536846336u, 134211584u, 33552896u},
         2851996261u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const WalHeader header = make_wal_header("metal/plate2", c.width, c.height);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.mip_offsets, c.offsets);
        const auto sizes = mip_level_sizes(c.width, c.height);
        EXPECT_EQ(sizes, c.sizes);
        // The sizes are 64-bit, so this sum is too and cannot wrap.
        EXPECT_EQ(header.mip_offsets[3] + sizes[3], c.file_size);
    }
}

TEST(MakeWalHeader, NameAndUntouchedFieldsAreZero) {
    const WalHeader header = make_wal_header(std::string(40, 'n'), 8, 8);
    // Of 40 letters 31 are kept, which leaves the last of the 32 bytes for the closing zero.
    EXPECT_EQ(stored_name(header), std::string(31, 'n'));
    EXPECT_EQ(header.name[31], '\0');
    const WalHeader short_name = make_wal_header("a/b", 8, 8);
    const auto bytes = serialize_wal_header(short_name);
    // The explicit length of 4 brings the closing zero into the comparison; without it the literal
    // would end after "a/b".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), std::string("a/b\0", 4));
    for (size_t at = 3; at < 32; ++at) {
        EXPECT_EQ(bytes[at], 0) << "name byte " << at;
    }
    // The four level offsets end at 40 + 16 = 56. From there on lie the animation name, flags,
    // contents and value, which make_wal_header leaves for the caller to set.
    for (size_t at = 56; at < kWalHeaderSize; ++at) {
        EXPECT_EQ(bytes[at], 0) << "byte " << at;
    }
}

TEST(WalHeaderBytes, LittleEndianLayoutAndRoundTrip) {
    // The bytes within each number differ, so a swapped order or a field in the wrong place shows
    // up.
    WalHeader header = make_wal_header("e1u1/wall1", 0x01020304, 0x0A0B0C0D);
    header.flags = 0x11223344;
    header.contents = 0x55667788;
    header.value = 0xDEADBEEF;
    const auto bytes = serialize_wal_header(header);
    const auto u32_at = [&](size_t at) {
        return std::array<uint8_t, 4>{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    };
    EXPECT_EQ(u32_at(32), (std::array<uint8_t, 4>{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(u32_at(36), (std::array<uint8_t, 4>{0x0D, 0x0C, 0x0B, 0x0A}));
    // The first level starts right after the header whatever the sides are, so this offset is
    // known even for sizes this large.
    EXPECT_EQ(u32_at(40), (std::array<uint8_t, 4>{100, 0, 0, 0}));
    EXPECT_EQ(u32_at(88), (std::array<uint8_t, 4>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(u32_at(92), (std::array<uint8_t, 4>{0x88, 0x77, 0x66, 0x55}));
    EXPECT_EQ(u32_at(96), (std::array<uint8_t, 4>{0xEF, 0xBE, 0xAD, 0xDE}));

    const WalHeader back = parse_wal_header(bytes);
    EXPECT_EQ(back.name, header.name);
    EXPECT_EQ(back.width, header.width);
    EXPECT_EQ(back.height, header.height);
    EXPECT_EQ(back.mip_offsets, header.mip_offsets);
    EXPECT_EQ(back.anim_name, header.anim_name);
    EXPECT_EQ(back.flags, header.flags);
    EXPECT_EQ(back.contents, header.contents);
    EXPECT_EQ(back.value, header.value);
    // The fields above show which one was lost; this compares the complete header once more as
    // bytes.
    EXPECT_EQ(serialize_wal_header(back), bytes);
}
