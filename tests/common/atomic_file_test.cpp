// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/atomic_file.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/game_folder.h"

using namespace walsmith;

namespace {

// Names of the direct entries of `folder`, without their paths. The iterator gives them in no set
// order, so they are sorted before a test compares them with a fixed list.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The characters alone, without a terminating zero: "abc" gives three bytes.
std::vector<uint8_t> bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(AtomicFile, CommitReplacesTheTargetWhole) {
    TempFolder folder;
    const auto target = folder.write("out.bin", std::string("old"));
    int error = 0;
    auto file = AtomicFile::create(target.string(), error);
    // ASSERT leaves the test here on failure, so the lines below never dereference an empty
    // result.
    ASSERT_TRUE(file);
    file->write(std::string_view("new contents"));
    // Until the commit the target is as it was.
    EXPECT_EQ(read_file(target), bytes("old"));
    // Two names: the target, and the temporary file that holds the new bytes in the same folder
    // until the commit.
    EXPECT_EQ(names_in(folder.path()).size(), 2u);
    ASSERT_TRUE(file->commit(error));
    EXPECT_EQ(read_file(target), bytes("new contents"));
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, AnUncommittedWriterLeavesNoTrace) {
    TempFolder folder;
    // The inner scope destroys the writer without a commit, so its clean-up has run before the
    // folder is looked at.
    const auto target = folder.write("out.bin", std::string("old"));
    {
        int error = 0;
        auto file = AtomicFile::create(target.string(), error);
        ASSERT_TRUE(file);
        file->write(std::string_view("partial"));
    }
    EXPECT_EQ(read_file(target), bytes("old"));
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, CreateFailsInAMissingFolder) {
    TempFolder folder;
    int error = 0;
    EXPECT_FALSE(AtomicFile::create((folder.path() / "absent/out.bin").string(), error));
    EXPECT_EQ(error, ENOENT);
}

TEST(AtomicFile, ReplacesWhereALinkPointsAndKeepsTheLink) {
    TempFolder folder;
    // The file and the link lie in different folders, so a replacement put in the link's own place
    // would show: the link would be gone and the real file would still read "old".
    const auto real = folder.write("real/image.tga", std::string("old"));
    const auto link = folder.path() / "image.tga";
    std::filesystem::create_symlink(real, link);
    int error = 0;
    auto file = AtomicFile::create(link.string(), error);
    ASSERT_TRUE(file);
    file->write(std::string_view("new"));
    file->keep_mode(0640);
    ASSERT_TRUE(file->commit(error));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(real), bytes("new"));
    struct stat status {};
    ASSERT_EQ(stat(real.c_str(), &status), 0);
    // `st_mode` also carries the file type, so the mask keeps the permission bits alone: 0100640
    // becomes 0640.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(AtomicFile, AFolderInTheTargetsPlaceIsRefusedAtOnce) {
    TempFolder folder;
    const auto target = folder.make_folder("out.wal");
    int error = 0;
    EXPECT_FALSE(AtomicFile::create(target.string(), error));
    EXPECT_EQ(error, EISDIR);
    // The refusal comes from `create`, before any commit, and leaves no temporary file beside the
    // folder.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"out.wal"});
}

TEST(AtomicFile, PiecesAroundTheBufferSizeArriveInOrderAfterAMove) {
    // The writer buffers what it is given; pieces smaller than, as large as and larger than
    // its buffer must come out whole and in order, also from a writer that was moved.
    TempFolder folder;
    const auto target = folder.path() / "out.bin";
    int error = 0;
    auto created = AtomicFile::create(target.string(), error);
    ASSERT_TRUE(created);
    AtomicFile file(std::move(*created));
    // Destroys the moved-from writer while the new one is still in use: its destructor must
    // neither discard the temporary file nor close it.
    created.reset();
    std::vector<uint8_t> expected;
    for (const size_t size : {100u, 65536u, 1u, 200000u, 65535u, 3u}) {
        std::vector<uint8_t> piece(size);
        for (size_t i = 0; i < size; ++i) {
            // The value follows the offset in the whole file as well as the piece's size, so lost
            // or swapped pieces show. The second piece starts at offset 100: 100 * 7 + 65536 is
            // 188 in a byte.
            piece[i] = static_cast<uint8_t>((expected.size() + i) * 7 + size);
        }
        file.write(piece.data(), piece.size());
        // Appended only once the piece is filled, because the loop above takes `expected.size()`
        // as the piece's start.
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    ASSERT_TRUE(file.commit(error));
    EXPECT_EQ(read_file(target), expected);
}

TEST(CompareTarget, TellsWhetherTheFileHoldsThePartsExactly) {
    TempFolder folder;
    // Past the writer's buffer, so that the comparison goes on over several reads.
    std::vector<uint8_t> large(200 * 1024);
    for (size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<uint8_t>(i * 7);
    }
    std::vector<uint8_t> changed = large;
    // Offset 153600 of 204800: the length stays equal and the start matches, so only a comparison
    // that reads on finds the flipped bit.
    changed[150 * 1024] ^= 1;
    folder.write("large.bin", large);
    folder.write("short.txt", std::string("ab"));
    folder.make_folder("folder.bin");
    // Both spans view `large` without owning it, so it must not be resized while the cases are in
    // use.
    const std::span<const uint8_t> head(large.data(), 1000);
    const std::span<const uint8_t> tail(large.data() + 1000, large.size() - 1000);
    const std::vector<uint8_t> a = bytes("a");
    const std::vector<uint8_t> b = bytes("b");
    const std::vector<uint8_t> abc = bytes("abc");
    struct Case {
        const char* what;
        const char* name;
        std::vector<std::span<const uint8_t>> parts;
        TargetContents expected;
    };
    // Length is tried both ways: `head` ends before the file does, while "abc" goes on after the
    // file's "ab" has matched.
    const std::vector<Case> cases = {
        {"the same bytes in two parts", "large.bin", {head, tail}, TargetContents::same},
        {"one byte other", "large.bin", {changed}, TargetContents::differs},
        {"the same bytes cut short", "large.bin", {head}, TargetContents::differs},
        {"the file's bytes, then more", "short.txt", {abc}, TargetContents::differs},
        {"small parts", "short.txt", {a, b}, TargetContents::same},
        {"nothing there", "missing.bin", {a}, TargetContents::absent},
        {"a folder there", "folder.bin", {a}, TargetContents::absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = (folder.path() / c.name).string();
        // A braced list has its length fixed in the source, so each count of parts needs its own
        // call; a case must have one part or two.
        const TargetContents found = c.parts.size() == 1
                                         ? compare_target(target, {c.parts[0]})
                                         : compare_target(target, {c.parts[0], c.parts[1]});
        EXPECT_EQ(found, c.expected);
    }
}
