// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "common/message_sink.h"
#include "core/texture/sidecar.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_info.h"
#include "runs/conversion/texture_writer.h"
#include "support/file_size_limit.h"
#include "support/game_folder.h"

using namespace walsmith;

// Checks the wal_json sidecar from its path to its text to the file on disk. wal_json_path derives
// the name from the TGA's, wal_json_text gives the JSON, and write_wal_json puts it beside the
// TGA. The writer's result is not looked at here: success shows as a silent sink and the exact
// bytes, failure as a warning in the sink, an entry in WriteFailures and an empty folder. The
// texts are compared whole, so key order, indentation and the final newline all count.
TEST(WalJsonPath, ReplacesTheLastExtension) {
    struct PathCase {
        std::string tga, expected;
    };
    // The dot in old.set belongs to a folder and must stay, a.b.tga loses its last part alone, and
    // a name without an extension gains one. The path of over 1500 characters must come through
    // uncut.
    const std::vector<PathCase> cases = {
        {"textures/e1u1/wall1.tga", "textures/e1u1/wall1.wal_json"},
        {"old.set/wall2.TGA", "old.set/wall2.wal_json"},
        {"./textures/a.b.tga", "./textures/a.b.wal_json"},
        {"wall3", "wall3.wal_json"},
        {std::string(1500, 'p') + ".tga", std::string(1500, 'p') + ".wal_json"},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters to keep the longest path out of the failure message.
        SCOPED_TRACE(c.tga.substr(0, 40));
        EXPECT_EQ(wal_json_path(c.tga), c.expected);
    }
}

TEST(WriteWalJson, ExactTextAndReplacement) {
    TempFolder folder;
    const auto tga = folder.write("e1u1/wall1.tga", std::string("tga"));
    BufferSink sink;
    WriteFailures failures;
    write_wal_json(tga.string(), TextureInfo{1, 2, 3}, sink, failures);
    write_wal_json(tga.string(), TextureInfo{0, 0, 7}, sink, failures);
    EXPECT_EQ(sink.text(Stream::out), "");
    EXPECT_EQ(sink.text(Stream::err), "");
    // The texts of both calls are 48 bytes long. Comparing the whole file shows that the second
    // replaced the first and was not appended to it.
    const auto bytes = read_file(folder.path() / "e1u1" / "wall1.wal_json");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "{\n  \"flags\": 0,\n  \"contents\": 0,\n  \"value\": 7\n}\n");

    write_wal_json(tga.string(), TextureInfo{4294967295u, 0x20000000u, 12}, sink, failures);
    // Both large numbers are printed as unsigned decimals: 0x20000000 is 536870912, and 4294967295
    // must not turn into -1.
    const auto large = read_file(folder.path() / "e1u1" / "wall1.wal_json");
    EXPECT_EQ(std::string(large.begin(), large.end()),
              "{\n  \"flags\": 4294967295,\n  \"contents\": 536870912,\n  \"value\": 12\n}\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "e1u1")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"wall1.tga", "wall1.wal_json"}));
}

TEST(WalJsonText, CarriesTheNextFrameAsTheHeaderStoresIt) {
    TextureInfo info{8, 0, 0};
    info.animation = "e1u1/water2";
    EXPECT_EQ(wal_json_text(info),
              "{\n  \"flags\": 8,\n  \"contents\": 0,\n  \"value\": 0,\n"
              "  \"animation\": \"e1u1/water2\"\n}\n");
    // Cut to the 31 characters of the header, and escaped as JSON.
    info.animation = "e1u1/\"q\"\\" + std::string(30, 'x');
    // The name opens with 9 characters, up to and including the backslash, so 31 - 9 = 22 of the
    // 30 x remain. The cut comes before the escaping: the three backslashes that JSON adds do not
    // count towards the 31.
    EXPECT_EQ(wal_json_text(info),
              "{\n  \"flags\": 8,\n  \"contents\": 0,\n  \"value\": 0,\n"
              "  \"animation\": \"e1u1/\\\"q\\\"\\\\" +
                  std::string(22, 'x') + "\"\n}\n");
}

TEST(WriteWalJson, FailureWarnsWithTheSidecarPath) {
    TempFolder folder;
    const std::string tga = (folder.path() / "missing" / "wall1.tga").string();
    BufferSink sink;
    WriteFailures failures;
    write_wal_json(tga, TextureInfo{1, 2, 3}, sink, failures);
    EXPECT_EQ(sink.text(Stream::err), "Warning: could not write wal_json " +
                                          (folder.path() / "missing" / "wall1.wal_json").string() +
                                          "\n");
    EXPECT_EQ(sink.text(Stream::out), "");
    // Noted for the run's closing line, which says why.
    EXPECT_EQ(failures.count, 1);
    EXPECT_EQ(failures.first, (folder.path() / "missing" / "wall1.wal_json").string() +
                                  ": No such file or directory");
    // The missing parent folder was not created either.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(WriteWalJson, ShortWriteLeavesNoPartialSidecar) {
    TempFolder folder;
    const auto body = [](const std::filesystem::path& where) {
        BufferSink sink;
        WriteFailures failures;
        const std::string tga = (where / "wall1.tga").string();
        write_wal_json(tga, TextureInfo{1, 2, 3}, sink, failures);
        const std::string expected =
            "Warning: could not write wal_json " + (where / "wall1.wal_json").string() + "\n";
        return sink.text(Stream::err) == expected ? 0 : 1;
    };
    // The full text is 48 bytes, so a limit of 10 stops the write in the middle of the flags line.
    EXPECT_EQ(run_with_file_size_limit(10, body, folder.path()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}
