// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/wal_picture.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/game_folder.h"
#include "wal/wal_texture.h"

using namespace walsmith;

namespace {

// A 8 x 4 WAL whose every level byte differs, written by the converter's own writer.
MipChain numbered_levels(const WalHeader& header) {
    // The numbering runs on from one level to the next, wrapping after 255, so data taken from the
    // wrong offset shows up as wrong values.
    MipChain levels;
    const auto sizes = mip_level_sizes(header.width, header.height);
    uint8_t next = 0;
    for (int level = 0; level < kMipLevels; ++level) {
        for (uint64_t i = 0; i < sizes[static_cast<size_t>(level)]; ++i) {
            levels[static_cast<size_t>(level)].push_back(next++);
        }
    }
    return levels;
}

// Overwrites four bytes in place, low byte first: 60000 is 0xEA60 and becomes 60 EA 00 00. The
// bytes must already exist.
void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

TEST(WalPicture, ReadsBackWhatTheConverterWrites) {
    TempFolder folder;
    WalHeader header = make_wal_header("metal/plate", 8, 4);
    // The three fields get different values, so a reader that mixed them up would be noticed.
    header.flags = 0x18;
    header.contents = 2;
    header.value = 7;
    const MipChain levels = numbered_levels(header);
    BufferSink sink;
    const std::string path = (folder.path() / "plate.wal").string();
    ASSERT_TRUE(write_wal(path, header, levels, sink));

    std::string problem;
    const auto picture = read_wal_picture(path, problem);
    ASSERT_TRUE(picture.has_value()) << problem;
    EXPECT_EQ(std::string(picture->header.name.data()), "metal/plate");
    EXPECT_EQ(picture->header.flags, 0x18u);
    EXPECT_EQ(picture->header.contents, 2u);
    EXPECT_EQ(picture->header.value, 7u);
    // Level k is (8 >> k) x (4 >> k): 32, 8, 2 and 0 pixels, at the start of each area.
    const size_t counts[kMipLevels] = {32, 8, 2, 0};
    for (size_t level = 0; level < kMipLevels; ++level) {
        SCOPED_TRACE(level);
        const auto& stored = levels[level];
        // Only the leading pixels of a stored level are expected; whatever else its area holds
        // must not be returned.
        EXPECT_EQ(picture->levels[level],
                  std::vector<uint8_t>(stored.begin(),
                                       stored.begin() + static_cast<long>(counts[level])));
    }
}

TEST(WalPicture, RefusesDamagedFilesWithoutReadingPastThem) {
    TempFolder folder;
    const WalHeader header = make_wal_header("a", 16, 16);
    const MipChain levels = numbered_levels(header);
    BufferSink sink;
    const std::string whole_path = (folder.path() / "whole.wal").string();
    ASSERT_TRUE(write_wal(whole_path, header, levels, sink));
    const std::vector<uint8_t> whole = read_file(whole_path);

    // Every shorter file fails, and says where.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const auto path = folder.write(
            "cut.wal",
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
        std::string problem;
        EXPECT_FALSE(read_wal_picture(path.string(), problem).has_value());
        EXPECT_FALSE(problem.empty());
    }

    struct Case {
        const char* label;
        size_t field;
        uint32_t value;
        std::string problem;
    };
    // Fields 32 and 36 are the width and height, and 48 is the offset of level 2. Sides of 60000
    // must meet the size limit before the file length is considered, while 1000 x 1000 is refused
    // only for lack of data. Level 2 of a 16 x 16 WAL has 16 bytes, and 0xFFFFFFF0 + 16 wraps to 0
    // in 32 bits, so the bounds test must not add in that width.
    const std::vector<Case> cases = {
        {"huge sides on a small file", 32, 60000, "WAL is too large to show"},
        {"level 0 larger than the file", 32, 1000, "WAL level 0 lies past the end of the file"},
        {"level 2 offset past the end", 48, 0xFFFFFFF0,
         "WAL level 2 lies past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case damages a fresh copy, so the changes do not add up.
        std::vector<uint8_t> bytes = whole;
        put_u32(bytes, c.field, c.value);
        // Both sides are changed together, so the picture stays square.
        if (c.field == 32) {
            put_u32(bytes, 36, c.value);
        }
        const auto path = folder.write("bad.wal", bytes);
        std::string problem;
        EXPECT_FALSE(read_wal_picture(path.string(), problem).has_value());
        EXPECT_EQ(problem, c.problem);
    }
}
