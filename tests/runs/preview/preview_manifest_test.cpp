// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_manifest.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/game_folder.h"

using namespace walsmith;

namespace fs = std::filesystem;

// Checks the list of files that a preview run writes, which lets the next run clear away what it
// no longer produces. is_listed_path decides which relative paths may stand in the list,
// render_manifest and parse_manifest turn paths into text and back, and remove_stale_files deletes
// what an earlier list names and the present one does not. The same path rule matters when
// reading, because the text may have been edited between runs.
TEST(PreviewManifest, ListsOnlyPathsThatStayBelowTheFolder) {
    struct Case {
        std::string path;
        bool listed;
    };
    // A path is refused for an empty, "." or ".." part, a leading slash, a backslash, a colon or a
    // control character. "..." is an ordinary name.
    const std::vector<Case> cases = {
        {"0001-a-tga.png", true},
        {"07/0023-a-wal.png", true},
        {"odd name %.png", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x.png", false},
        {"07/../../x.png", false},
        {"07/./x.png", false},
        {"07//x.png", false},
        {"07/", false},
        {"/etc/passwd", false},
        {"..\\x.png", false},
        {"C:x.png", false},
        {"a\tb", false},
        {"a\x7f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_listed_path(c.path), c.listed);
    }
    const std::vector<std::string> files = {"07/0023-a-tga.png", "index.html"};
    const std::string text = render_manifest(files);
    // rfind from position 0 can only match at the very start, so this asks whether the text opens
    // with a comment line.
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_EQ(parse_manifest(text), files);
    // Line ends of either kind; blank, comment and unsafe lines are passed over.
    EXPECT_EQ(parse_manifest("# list\r\na.png\r\n\r\n../b.png\n/c.png\nsub/d.png\ne.png"),
              (std::vector<std::string>{"a.png", "sub/d.png", "e.png"}));
}

TEST(PreviewManifest, RemovesWhatTheEarlierRunWroteAndThisOneDidNot) {
    TempFolder folder;
    const fs::path out = folder.make_folder("out");
    folder.write("out/old.png", std::string("old"));
    folder.write("out/kept.png", std::string("kept"));
    folder.write("out/mine.txt", std::string("the user's"));
    // A folder under a listed file name, which must not be deleted in the file's place.
    folder.make_folder("out/folder.png");
    folder.write("out/01/old.png", std::string("old"));  // 01 is left empty: it goes
    folder.write("out/02/old.png", std::string("old"));  // 02 keeps the user's file
    folder.write("out/02/mine.png", std::string("the user's"));
    folder.write("victim.txt", std::string("outside"));
    folder.write("elsewhere/victim.png", std::string("outside"));
    // A link to a folder outside: "03/victim.png" looks like a path below out but leads to
    // elsewhere/victim.png.
    fs::create_directory_symlink(folder.path() / "elsewhere", out / "03");
    BufferSink sink;
    const std::vector<std::string> left = remove_stale_files(
        out.string(),
        {"old.png", "kept.png", "gone.png", "folder.png", "01/old.png", "02/old.png",
         "03/victim.png", "../victim.txt", std::string(kManifestName)},
        {"kept.png", "new.png"}, sink);
    // Nothing is handed back or warned about, although gone.png does not exist, folder.png is a
    // folder and two names lead outside.
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(sink.text(Stream::err), "");
    EXPECT_FALSE(fs::exists(out / "old.png"));
    EXPECT_TRUE(fs::exists(out / "kept.png"));
    EXPECT_TRUE(fs::exists(out / "mine.txt"));
    EXPECT_TRUE(fs::is_directory(out / "folder.png"));
    // The subfolder goes only once its last file is gone; 02 stays, as it holds a file that no
    // list names.
    EXPECT_FALSE(fs::exists(out / "01"));
    EXPECT_FALSE(fs::exists(out / "02/old.png"));
    EXPECT_TRUE(fs::exists(out / "02/mine.png"));
    // Nothing through a link out of the folder, nor by a name that leads out of it.
    EXPECT_TRUE(fs::exists(folder.path() / "elsewhere/victim.png"));
    EXPECT_TRUE(fs::exists(folder.path() / "victim.txt"));

    int error_number = 0;
    ASSERT_TRUE(write_manifest(out.string(), {"kept.png"}, error_number));
    EXPECT_EQ(read_manifest(out.string()), std::vector<std::string>{"kept.png"});
    // A folder without a manifest reads as an empty list, so a first run has nothing to remove.
    EXPECT_TRUE(read_manifest((folder.path() / "nowhere").string()).empty());
}
