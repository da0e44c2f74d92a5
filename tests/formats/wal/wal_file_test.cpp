// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/wal/wal_file.h"

#include <gtest/gtest.h>

#include "core/loading/wal_load.h"
#include "support/game_folder.h"
#include "support/wal_builder.h"

using namespace walsmith;

TEST(ParseWal, ViewsEachLevelOfAWholeFile) {
    const std::vector<uint8_t> bytes = numbered_wal(wal_test_header("a/b", 8, 4, 1, 2, 3), 7);
    const WalParse parse = parse_wal(bytes);
    ASSERT_TRUE(parse.view);
    EXPECT_EQ(std::string(parse.view->header.name.data()), "a/b");
    EXPECT_EQ(parse.view->header.value, 3u);
    // Each level has a quarter of the bytes of the one before, rounded down: 8 * 4 = 32, then 8, 2
    // and 0. An empty last level is valid.
    const size_t sizes[] = {32, 8, 2, 0};
    size_t at = kWalHeaderSize;
    for (size_t level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(parse.view->levels[level].size(), sizes[level]);
        if (sizes[level] > 0) {
            // The levels point into the caller's bytes, so those must outlive the view. For an
            // empty level no address is promised.
            EXPECT_EQ(parse.view->levels[level].data(), bytes.data() + at);
        }
        at += sizes[level];
    }
}

TEST(ParseWal, DamagedHeadersAndEveryCut) {
    // The file is 100 + 256 + 64 + 16 + 4 = 440 bytes long. Cuts below 100 lose part of the
    // header, and cuts from 100 to 439 lose part of a level.
    const std::vector<uint8_t> whole = numbered_wal(wal_test_header("a", 16, 16));
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const WalParse parse = parse_wal(std::span(whole).first(length));
        EXPECT_FALSE(parse.view);
        EXPECT_EQ(parse.fault,
                  length < kWalHeaderSize ? WalFault::short_header : WalFault::level_past_end);
    }
    struct Case {
        const char* what;
        // Byte offset in the header of the 32-bit field to overwrite: 32 is the width, 36 the
        // height, and the four level offsets start at 40.
        size_t field;
        uint32_t value;
        WalFault fault;
        int level;
    };
    // Level 2 takes 16 bytes, and 0xFFFFFFF0 + 16 is 0 in 32 bits, which would look like an end
    // inside the file. The bounds check has to work in a wider type. A height of 1000 makes level
    // 0 16000 bytes in a file of 440.
    const std::vector<Case> cases = {
        {"zero width", 32, 0, WalFault::zero_size, 0},
        {"zero height", 36, 0, WalFault::zero_size, 0},
        {"sides past the size limit", 32, 0x80000000u, WalFault::too_large, 0},
        {"level 0 larger than the file", 36, 1000, WalFault::level_past_end, 0},
        {"level 2 offset past the end", 48, 0xFFFFFFF0u, WalFault::level_past_end, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so one fault cannot hide another.
        std::vector<uint8_t> bytes = whole;
        put_le32(bytes, c.field, c.value);
        const WalParse parse = parse_wal(bytes);
        EXPECT_FALSE(parse.view);
        EXPECT_EQ(parse.fault, c.fault);
        EXPECT_EQ(parse.level, c.level);
    }
}

TEST(ReadWal, TakesNoMoreThanTheHeaderNeedsOrTheLimitAllows) {
    // A WAL of 4 x 4 pixels (121 bytes with its levels) inside a larger file.
    const std::vector<uint8_t> wal = numbered_wal(wal_test_header("a", 4, 4));
    std::vector<uint8_t> huge_claim = wal;
    put_le32(huge_claim, 36, 60000);  // 4 x 60000 pixels that are not there
    struct Case {
        const char* what;
        std::vector<uint8_t> wal;
        uint64_t offset;
        // Most bytes to take, counted from the start of the WAL and not of the file.
        uint64_t limit;
        // 0 means all that is left of the file, which is 121 + 40 = 161 bytes for the huge claim.
        size_t expected;
    };
    const std::vector<Case> cases = {
        {"the WAL alone of a longer file", wal, 0, UINT64_MAX, wal.size()},
        {"a member in the middle", wal, 5, UINT64_MAX, wal.size()},
        {"a member cut by its size", wal, 5, 110, 110},
        {"a member shorter than a header", wal, 5, 60, 60},
        {"a header that claims more than the file holds", huge_claim, 0, UINT64_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Different filler before and after the WAL makes a read that starts or ends in the wrong
        // place visible.
        std::vector<uint8_t> file_bytes(c.offset, 0xAA);
        file_bytes.insert(file_bytes.end(), c.wal.begin(), c.wal.end());
        file_bytes.resize(file_bytes.size() + 40, 0xBB);
        TempFolder folder;
        auto file = InputFile::open(folder.write("f", file_bytes).string());
        ASSERT_TRUE(file);
        // Reading begins at the current position of the file, so the seek has to come first.
        ASSERT_TRUE(file->seek(c.offset));
        const std::vector<uint8_t> read = read_wal(*file, c.limit);
        // What the file holds from the WAL on, when the header asks for more than there is.
        const size_t expected = c.expected != 0 ? c.expected : file_bytes.size() - c.offset;
        // The comparison below goes by the length of what was read and would run past file_bytes
        // if that were too long, so a wrong size must end the test here.
        ASSERT_EQ(read.size(), expected);
        EXPECT_TRUE(std::equal(read.begin(), read.end(), file_bytes.begin() + c.offset));
    }
}
