// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/pak/pak_directory.h"

#include <gtest/gtest.h>

#include "support/pak_builder.h"

using namespace walsmith;

namespace {

// The directory bytes the builder wrote, which it puts at the end of the archive.
std::vector<uint8_t> directory_of(const std::vector<PakMember>& members, size_t spare = 0) {
    const auto bytes = pak_bytes({.members = members, .directory_spare = spare});
    const auto header = parse_pak_header(bytes);
    // Slicing to the end of the archive keeps the spare bytes: three members and 2 spare bytes
    // give 194.
    return std::vector<uint8_t>(bytes.begin() + header->dir_offset, bytes.end());
}

}  // namespace

TEST(PakHeader, MagicMustBeExactlyPack) {
    struct Case {
        const char* magic;
        bool accepted;
    };
    // The near misses differ in case, length and byte order; KCAP is PACK reversed.
    for (const Case& c : std::vector<Case>{
             {"PACK", true}, {"pack", false}, {"PAK", false}, {"KCAP", false}, {"WAD2", false}}) {
        SCOPED_TRACE(c.magic);
        EXPECT_EQ(parse_pak_header(pak_bytes({.magic = c.magic})).has_value(), c.accepted);
    }
}

TEST(PakHeader, FieldsAreSignedLittleEndian) {
    // Four different bytes expose a wrong byte order, which would read 0x04030201; -2 would come
    // out as 4294967294 if read as unsigned.
    const auto header = parse_pak_header(pak_bytes({.dir_offset = -2, .dir_length = 0x01020304}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->dir_offset, -2);
    EXPECT_EQ(header->dir_length, 0x01020304);
}

TEST(PakHeader, ShorterThanTwelveBytesIsNoHeader) {
    auto bytes = pak_bytes({});
    // An archive without members is just its 12-byte header, so this leaves 11 bytes.
    bytes.pop_back();
    EXPECT_FALSE(parse_pak_header(bytes));
}

TEST(PakDirectory, ExtentCoversWholeEntriesInsideTheFile) {
    struct Case {
        int32_t dir_offset;
        int32_t dir_length;
        uint64_t file_size;
        std::optional<uint64_t> size;  // of the extent, when usable
    };
    // An entry takes 64 bytes. A length of 130 holds two, so the extent is 128 and a file of 140
    // bytes is just enough. At 139 the second entry is cut, and the whole directory is refused
    // rather than reduced to one entry. In the last case the end is 2147483647 + 2147483584 =
    // 4294967231, which needs more than signed 32-bit arithmetic.
    const std::vector<Case> cases = {
        {12, 64, 76, 64},
        {12, 63, 1000, std::nullopt},  // no whole entry
        {12, 0, 1000, std::nullopt},
        {12, -64, 1000, std::nullopt},
        {12, 130, 140, 128},  // spare bytes are neither counted nor required
        {12, 128, 139, std::nullopt},
        {-1, 64, 1000, std::nullopt},
        {INT32_MAX, 64, 1000, std::nullopt},
        {12, INT32_MAX, 1000, std::nullopt},
        {INT32_MAX, INT32_MAX, UINT64_MAX, INT32_MAX / 64 * 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dir_offset << " " << c.dir_length << " " << c.file_size);
        const auto extent = pak_directory_extent({c.dir_offset, c.dir_length}, c.file_size);
        // An assertion that stops the test here keeps c.size from being read when it is empty.
        ASSERT_EQ(extent.has_value(), c.size.has_value());
        if (extent) {
            EXPECT_EQ(extent->offset, static_cast<uint64_t>(c.dir_offset));
            EXPECT_EQ(extent->size, *c.size);
        }
    }
}

TEST(PakDirectory, EntryExtentMustLieInsideTheFile) {
    struct Case {
        int32_t offset;
        int32_t size;
        bool usable;
    };
    const uint64_t file_size = 1000;
    // 12 + 988 ends exactly at 1000, and one byte more is refused. An empty entry may sit at the
    // end of the file but not past it. The last pair adds up to 4294967294, which would wrap to -2
    // in 32 bits and pass for a small end.
    const std::vector<Case> cases = {
        {12, 988, true},       {12, 989, false},      {1000, 0, true},
        {1001, 0, false},      {-1, 10, false},       {12, -1, false},
        {INT32_MAX, 1, false}, {1, INT32_MAX, false}, {INT32_MAX, INT32_MAX, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.size);
        EXPECT_EQ(pak_entry_extent({"x", c.offset, c.size}, file_size).has_value(), c.usable);
    }
}

TEST(PakDirectory, EntriesInArchiveOrderWithBoundedNames) {
    // The name field has 56 bytes, the rest of the 64 being offset and size. This name fills it,
    // leaving no room for a NUL.
    const std::string full_field(56, 'n');
    const auto directory = directory_of({{.name = "pics/colormap.pcx", .data = {1, 2, 3}},
                                         {.name = std::string("a\0junk", 6)},
                                         {.name = full_field + "spill"}},
                                        2);
    ASSERT_EQ(directory.size(), 3 * 64 + 2u);
    const auto entries = parse_pak_directory(directory);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "pics/colormap.pcx");
    EXPECT_EQ(entries[0].offset, 12);
    EXPECT_EQ(entries[0].size, 3);
    EXPECT_EQ(entries[1].name, "a");
    // The first member's 3 bytes follow the 12-byte header, so the next starts at 15, even though
    // it is empty.
    EXPECT_EQ(entries[1].offset, 15);
    EXPECT_EQ(entries[2].name, full_field);  // no NUL in the field: all 56 bytes, no more
}

TEST(PakDirectory, RemainderBelowOneEntryIsIgnored) {
    const auto directory = directory_of({{.name = "a"}, {.name = "b"}});
    // Two entries make 128 bytes: cuts of 0 to 63 give no entry, 64 to 127 give one, and 128 gives
    // both.
    for (size_t cut = 0; cut <= directory.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::span<const uint8_t> part(directory.data(), cut);
        EXPECT_EQ(parse_pak_directory(part).size(), cut / 64);
    }
}

TEST(PakDirectory, FirstExactMatchWins) {
    // The first five differ from the wanted name in case, by a leading ./, by a suffix or by a
    // missing last letter. The last two both match, and their offsets, 6 and 7, tell which was
    // returned.
    const std::vector<PakEntry> entries = {
        {"PICS/COLORMAP.PCX", 1, 1},     {"pics/Colormap.pcx", 2, 2}, {"./pics/colormap.pcx", 3, 3},
        {"pics/colormap.pcx.bak", 4, 4}, {"pics/colormap.pc", 5, 5},  {"pics/colormap.pcx", 6, 6},
        {"pics/colormap.pcx", 7, 7},
    };
    const PakEntry* found = find_pak_entry(entries, "pics/colormap.pcx");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->offset, 6);
    // Without the exact matches the result must be null, not the closest name.
    const std::vector<PakEntry> near_misses(entries.begin(), entries.begin() + 5);
    EXPECT_EQ(find_pak_entry(near_misses, "pics/colormap.pcx"), nullptr);
}
