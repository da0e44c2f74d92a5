// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/game/game_folder.h"

#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/working_folder.h"

using namespace walsmith;

// The last folder of the path decides, in any letter case and after "." and ".." are worked out:
// "baseq2/sub/.." counts, "baseq2/main" does not. The test creates none of these folders.
TEST(GameFolder, QuakeTwoFolderByItsOwnName) {
    struct Case {
        const char* rootpath;
        bool quake2;
    };
    const std::vector<Case> cases = {
        {"baseq2", true},       {"quake2/baseq2", true}, {"quake2/BaseQ2/", true},
        {"baseq2/.", true},     {"baseq2/sub/..", true}, {"kingpin/main", false},
        {"baseq2/main", false}, {"baseq2x", false},      {"quake2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rootpath);
        EXPECT_EQ(is_quake2_folder(c.rootpath), c.quake2);
    }
}

// "." carries no name of its own, so the answer has to come from the working folder.
TEST(GameFolder, DotIsTheCurrentFolder) {
    TempFolder folder;
    {
        // The inner block ends this guard before the next one is made.
        const WorkingFolder inside(folder.make_folder("baseq2"));
        EXPECT_TRUE(is_quake2_folder("."));
    }
    const WorkingFolder inside(folder.make_folder("main"));
    EXPECT_FALSE(is_quake2_folder("."));
}
