// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/game/output_folder.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "support/game_folder.h"
#include "support/working_folder.h"

using namespace walsmith;

// Paths are compared folder by folder and not as text: "/q2/baseq2x" begins with "/q2/baseq2" but
// lies beside it. A folder counts as inside itself, and a slash at the end changes nothing.
TEST(OutputFolder, InsideMeansTheSameFolderOrBelowIt) {
    struct Case {
        const char* inner;
        const char* outer;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"/q2/baseq2", "/q2/baseq2", true},     {"/q2/baseq2/", "/q2/baseq2", true},
        {"/q2/baseq2/x/y", "/q2/baseq2", true}, {"/q2/baseq2", "/q2/baseq2/", true},
        {"/q2/baseq2x", "/q2/baseq2", false},   {"/q2", "/q2/baseq2", false},
        {"/elsewhere", "/q2/baseq2", false},    {"/anything", "/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inner << " in " << c.outer);
        EXPECT_EQ(path_inside(c.inner, c.outer), c.inside);
    }
}

TEST(OutputFolder, RefusesEveryWayIntoTheGameFolder) {
    TempFolder root;
    root.make_folder("q2/baseq2/textures");
    // The link lies outside the game folder but leads into it, so "link/preview" looks harmless
    // until the link is followed.
    std::filesystem::create_directory_symlink(root.path() / "q2/baseq2/textures",
                                              root.path() / "q2/link");
    // The relative paths below, the game folder's "baseq2" included, start from q2. Being declared
    // after root, this guard is also destroyed before it.
    const WorkingFolder inside_q2(root.path() / "q2");
    struct Case {
        const char* output;
        bool allowed;
    };
    // Most of these output folders do not exist yet, so the check must also resolve paths whose
    // last parts are missing.
    const std::vector<Case> cases = {
        {"walsmith-preview", true},
        {"baseq2", false},
        {"baseq2/walsmith-preview", false},
        {"baseq2/../baseq2/new/deeper", false},
        {"link/preview", false},  // through a link into the game folder
        {"baseq2-preview", true},
        {"..", true},  // the game folder may lie inside the output folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        BufferSink sink;
        EXPECT_EQ(output_outside_game(c.output, "baseq2", sink), c.allowed);
        // The message repeats the folder as the user typed it, not the resolved path.
        const std::string refusal =
            c.allowed ? ""
                      : std::string("Error: output folder ") + c.output +
                            " is inside the game folder baseq2; choose another with -o DIR.\n";
        EXPECT_EQ(sink.text(Stream::err), refusal);
    }
    // The check only answers and must not create the folder it was asked about.
    EXPECT_FALSE(std::filesystem::exists("baseq2/new"));
}

TEST(OutputFolder, CreatesMissingFoldersAndReportsWhatIsInTheWay) {
    TempFolder root;
    BufferSink sink;
    EXPECT_TRUE(create_output_folder((root.path() / "a/b/c").string(), sink));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() / "a/b/c"));
    // A folder that is already there counts as success, so a second run into the same output
    // works.
    EXPECT_TRUE(create_output_folder((root.path() / "a/b/c").string(), sink));
    EXPECT_EQ(sink.text(Stream::err), "");

    // A regular file takes the place where the folder should go.
    const std::string file = root.write("plain-file", std::string("x")).string();
    EXPECT_FALSE(create_output_folder(file, sink));
    // Only the beginning is compared, because the reason after the colon is left open. rfind with
    // position 0 returns 0 only if the text starts that way; it can do so because the sink was
    // still empty above.
    EXPECT_EQ(sink.text(Stream::err).rfind("Error: cannot create output folder " + file + ": ", 0),
              0u);
}
