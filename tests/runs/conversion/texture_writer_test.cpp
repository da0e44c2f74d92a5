// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "common/message_sink.h"
#include "core/mips/mip_chain.h"
#include "formats/wal/wal_header.h"
#include "runs/conversion/texture_writer.h"
#include "support/file_size_limit.h"
#include "support/game_folder.h"
#include "support/palette_fixtures.h"

using namespace walsmith;

namespace {

// Writes WALs into temporary folders with write_wal, then checks the bytes on disk, the messages
// in the sink, the failure record and the files left in the folder. sample_chain supplies levels
// whose size must match the header's, since the tests pass the two separately, and folder_names
// shows whether a stray file stayed behind. Expected sizes are a 100-byte header plus one byte per
// pixel of the levels. Failures come from a parent folder that does not exist and from a limit on
// file size.
MipChain sample_chain(uint32_t width, uint32_t height, uint8_t seed) {
    std::vector<uint8_t> level0(size_t{width} * height);
    for (size_t i = 0; i < level0.size(); ++i) {
        level0[i] = static_cast<uint8_t>(i * 13 + seed);
    }
    const ColorMatcher matcher(random_palette(seed));
    return *build_mip_chain(std::move(level0), width, height, matcher, MipAlpha::colour);
}

// Sorted because directory_iterator gives its entries in no fixed order. Files inside subfolders
// are not listed.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(WriteWal, RoundTrip) {
    TempFolder folder;
    const std::string path = (folder.path() / "plate2.wal").string();
    // An older file is replaced whole.
    folder.write("plate2.wal", std::vector<uint8_t>(2000, 0x5A));
    WalHeader header = make_wal_header("metal/plate2", 8, 8);
    header.flags = 1;
    header.contents = 0x20000000;
    // The largest 32-bit value, which a narrower field would not give back.
    header.value = 4294967295u;
    const MipChain levels = sample_chain(8, 8, 42);
    BufferSink sink;
    WriteFailures failures;
    ASSERT_TRUE(write_wal(path, header, levels, sink, failures));
    EXPECT_EQ(sink.text(Stream::out), "");
    EXPECT_EQ(sink.text(Stream::err), "");

    const std::vector<uint8_t> bytes = read_file(path);
    // The header and levels of 64, 16, 4 and 1 pixels: 100 + 64 + 16 + 4 + 1 = 185. Had the older
    // file only been overwritten from its start, its 2000 bytes would still show here.
    ASSERT_EQ(bytes.size(), 185u);
    std::array<uint8_t, kWalHeaderSize> header_bytes{};
    std::copy_n(bytes.begin(), kWalHeaderSize, header_bytes.begin());
    EXPECT_EQ(header_bytes, serialize_wal_header(header));
    const WalHeader back = parse_wal_header(header_bytes);
    EXPECT_EQ(std::string(back.name.data()), "metal/plate2");
    EXPECT_EQ(back.width, 8u);
    EXPECT_EQ(back.height, 8u);
    EXPECT_EQ(back.flags, 1u);
    EXPECT_EQ(back.contents, 0x20000000u);
    EXPECT_EQ(back.value, 4294967295u);
    for (size_t level = 0; level < levels.size(); ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        // mip_offsets count from the start of the file, not from the end of the header, so nothing
        // is added to them.
        const auto start = bytes.begin() + back.mip_offsets[level];
        EXPECT_EQ(std::vector<uint8_t>(start, start + static_cast<long>(levels[level].size())),
                  levels[level]);
    }
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"plate2.wal"});
}

TEST(WriteWal, HeaderOnlyAndEmptyLevels) {
    TempFolder folder;
    BufferSink sink;
    WriteFailures failures;
    const std::string empty = (folder.path() / "empty.wal").string();
    ASSERT_TRUE(
        write_wal(empty, make_wal_header("e", 0, 4), sample_chain(0, 4, 1), sink, failures));
    // A width of 0 leaves no pixels at any level, so the header stands alone.
    EXPECT_EQ(read_file(empty).size(), 100u);
    const std::string small = (folder.path() / "small.wal").string();
    ASSERT_TRUE(
        write_wal(small, make_wal_header("s", 4, 4), sample_chain(4, 4, 1), sink, failures));
    // 100 + 16 + 4 + 1 = 121: level 3 of a 4x4 texture has a side of 4 >> 3 = 0 and adds nothing.
    EXPECT_EQ(read_file(small).size(), 121u);
    EXPECT_EQ(sink.text(Stream::err), "");
}

TEST(WriteWal, OpenFailureReportsAndLeavesNothing) {
    TempFolder folder;
    const std::string path = (folder.path() / "missing" / "plate2.wal").string();
    BufferSink sink;
    WriteFailures failures;
    EXPECT_FALSE(
        write_wal(path, make_wal_header("p", 8, 8), sample_chain(8, 8, 2), sink, failures));
    EXPECT_EQ(sink.text(Stream::err), "open WAL: " + path + ": No such file or directory\n");
    EXPECT_EQ(failures.count, 1);
    EXPECT_EQ(failures.first, path + ": No such file or directory");
    EXPECT_EQ(sink.text(Stream::out), "");
    EXPECT_TRUE(folder_names(folder.path()).empty());
}

TEST(WriteWal, WriteFailureLeavesNeitherWalNorTemporary) {
    TempFolder folder;
    // Answers with a code instead of gtest checks: 0 for the expected failure, 1 if the write
    // succeeded, 2 if the message differs. The EXPECT_EQ outside compares that code.
    const auto body = [](const std::filesystem::path& where) {
        BufferSink sink;
        WriteFailures failures;
        const std::string wal = (where / "plate2.wal").string();
        const bool written =
            write_wal(wal, make_wal_header("p", 16, 16), sample_chain(16, 16, 3), sink, failures);
        if (written) {
            return 1;
        }
        return sink.text(Stream::err) == "write WAL: " + wal + ": File too large\n" ? 0 : 2;
    };
    // The whole WAL would take 100 + 256 + 64 + 16 + 4 = 440 bytes, so a limit of 64 already stops
    // it inside the header.
    EXPECT_EQ(run_with_file_size_limit(64, body, folder.path()), 0);
    EXPECT_TRUE(folder_names(folder.path()).empty());

    // An existing WAL stays as it was.
    folder.write("plate2.wal", std::string("old"));
    EXPECT_EQ(run_with_file_size_limit(64, body, folder.path()), 0);
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"plate2.wal"});
    EXPECT_EQ(read_file(folder.path() / "plate2.wal"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}
