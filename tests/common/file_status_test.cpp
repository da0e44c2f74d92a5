// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/file_system.h"
#include "support/game_folder.h"

using namespace walsmith;

TEST(FileStatus, ModifiedIsTheLastWriteInNanosecondsSince1970) {
    TempFolder folder;
    const auto path = folder.write("a.tga", std::string("x"));
    using namespace std::chrono;
    // The fraction uses all nine digits, so a time cut to microseconds or seconds would fail.
    const sys_time<nanoseconds> moment{seconds(1700000000) + nanoseconds(123456789)};
    // The file clock may count from another epoch than 1970, hence the conversion from system
    // time.
    std::filesystem::last_write_time(path, file_clock::from_sys(moment));
    const auto status = file_status(path.string());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->modified, int64_t{1700000000} * 1000000000 + 123456789);
}
