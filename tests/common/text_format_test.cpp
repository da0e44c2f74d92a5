// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/text_format.h"
#include "core/texture/texture_files.h"

#include <cerrno>

#include <gtest/gtest.h>

using namespace walsmith;

TEST(TextFormat, TgaExtensionIgnoresLetterCaseOnly) {
    struct Case {
        const char* name;
        bool matches;
    };
    // The last four bytes decide, so a bare ".tga" counts. The accented case has two bytes in
    // place of "ga": its length fits and only the comparison can reject it.
    const std::vector<Case> cases = {
        {"wall.tga", true}, {"WALL.TGA", true},
        {"x.tGa", true},    {".tga", true},
        {"a.b.tga", true},  {"wall.tga.bak", false},
        {"wall.tg", false}, {"wall.tgaa", false},
        {"tga", false},     {"wall.t\xc3\xa0", false},  // a letter beyond ASCII is not folded
        {"wall", false},    {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_tga_extension(c.name), c.matches);
    }
}

TEST(TextFormat, ErrorNumberReport) {
    // The report carries its own newline, and its last part is the system's text for the error
    // number.
    EXPECT_EQ(errno_report("open WAL", "a/b.wal", ENOENT),
              "open WAL: a/b.wal: No such file or directory\n");
}
