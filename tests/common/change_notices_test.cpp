// SPDX-License-Identifier: GPL-2.0-or-later
// The system's notices of changes wake a watch's wait: a file saved in a folder the notices
// follow, one in a folder made after they started once it is added, and nothing when nothing
// changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/change_notices.h"
#include "common/stop_request.h"
#include "support/game_folder.h"

using namespace walsmith;
using namespace std::chrono_literals;

#ifdef __linux__
TEST(ChangeNotices, ASaveWakesTheWaitAndQuietLetsItTimeOut) {
    TempFolder folder;
    const std::filesystem::path root = folder.path();
    std::filesystem::create_directories(root / "textures");
    const StopRequests stop;
    ChangeNotices notices(root.string());
    notices.add_folder((root / "textures").string());
    EXPECT_EQ(notices.wait(stop, 20ms), ChangeNotices::Wake::timeout);

    folder.write("textures/brick.tga", std::string("x"));
    EXPECT_EQ(notices.wait(stop, 10s), ChangeNotices::Wake::change);
    // The notice was taken: the next wait waits for the next change.
    EXPECT_EQ(notices.wait(stop, 20ms), ChangeNotices::Wake::timeout);

    std::filesystem::create_directories(root / "textures" / "new");
    EXPECT_EQ(notices.wait(stop, 10s), ChangeNotices::Wake::change);
    notices.add_folder((root / "textures" / "new").string());
    folder.write("textures/new/glass.tga", std::string("y"));
    EXPECT_EQ(notices.wait(stop, 10s), ChangeNotices::Wake::change);
}
#endif
