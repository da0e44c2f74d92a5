/*
 * Checks the list of files a preview run leaves in its output folder, and the clean-up that relies
 * on it. Names pass from rendering to parsing and back, and the list of an earlier run is compared
 * with that of the present one to decide what to delete. Since the list is read from disk, names
 * that could reach outside the folder must be dropped both in parsing and in removal.
 */
#include "preview/preview_manifest.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/game_folder.h"

using namespace walsmith;

namespace fs = std::filesystem;

TEST(PreviewManifest, ListsOnlyPlainNamesOfTheFolderItself) {
    struct Case {
        std::string name;
        bool plain;
    };
    // Only "." and ".." are special, so three dots are an ordinary name. Backslashes and drive
    // prefixes are refused on every platform, as are control characters, which include 0x7f.
    const std::vector<Case> cases = {
        {"0001-a-tga.png", true},
        {"index.html", true},
        {"odd name %.png", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x.png", false},
        {"sub/x.png", false},
        {"/etc/passwd", false},
        {"..\\x.png", false},
        {"C:x.png", false},
        {"a\tb", false},
        {"a\x7f", false},
        {"...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_plain_file_name(c.name), c.plain);
    }
    const std::vector<std::string> files = {"0001-a-tga.png", "index.html"};
    const std::string text = render_manifest(files);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // a comment line. The parser must skip that line for the round trip to return just the names.
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_EQ(parse_manifest(text), files);
    // Line ends of either kind; blank, comment and unsafe lines are passed over.
    EXPECT_EQ(parse_manifest("# list\r\na.png\r\n\r\n../b.png\n/c.png\nsub/d.png\ne.png"),
              (std::vector<std::string>{"a.png", "e.png"}));
}

TEST(PreviewManifest, RemovesWhatTheEarlierRunWroteAndThisOneDidNot) {
    TempFolder folder;
    const fs::path out = folder.make_folder("out");
    folder.write("out/old.png", std::string("old"));
    folder.write("out/kept.png", std::string("kept"));
    // Named in neither list, so it must survive.
    folder.write("out/mine.txt", std::string("the user's"));
    folder.make_folder("out/folder.png");
    folder.write("victim.txt", std::string("outside"));
    BufferSink sink;
    // The first list is what the earlier run wrote, the second what this run wrote. Only old.png
    // is an existing regular file inside the folder that the second list lacks.
    const std::vector<std::string> left =
        remove_stale_files(out.string(),
                           {"old.png", "kept.png", "gone.png", "folder.png", "../victim.txt",
                            std::string(kManifestName)},
                           {"kept.png", "new.png"}, sink);
    // Names that are absent, unsafe or folders are passed over quietly, not reported as files that
    // could not be removed.
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(sink.text(Stream::err), "");
    EXPECT_FALSE(fs::exists(out / "old.png"));
    EXPECT_TRUE(fs::exists(out / "kept.png"));
    EXPECT_TRUE(fs::exists(out / "mine.txt"));
    EXPECT_TRUE(fs::is_directory(out / "folder.png"));
    EXPECT_TRUE(fs::exists(folder.path() / "victim.txt"));

    int error_number = 0;
    ASSERT_TRUE(write_manifest(out.string(), {"kept.png"}, error_number));
    EXPECT_EQ(read_manifest(out.string()), std::vector<std::string>{"kept.png"});
    // A folder that does not exist reads as an empty list, as on a first run.
    EXPECT_TRUE(read_manifest((folder.path() / "nowhere").string()).empty());
}
