// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/texture_sources.h"
#include "core/texture/texture_files.h"

#include <gtest/gtest.h>

using namespace walsmith;

// Checks three name rules for finding textures: which files of a folder count as numbered archives
// and in what order, which archive entries may be written below the textures folder, and what an
// exported TGA is called. The archive number sorts by value, so pak2 comes before pak10, and case
// is ignored but kept in the result. A leading zero, a missing number or ten digits rule a name
// out.
TEST(TextureSources, ArchivesInTheOrderAnEngineLoadsThem) {
    const std::vector<std::string> listing = {
        "pak10.pak", "pak2.pak",         "PAK1.PAK",         "pak0.pak",     "pak.pak",
        "pak01.pak", "pak3.pk3",         "xpak4.pak",        "pak5.pak.bak", "pak-6.pak",
        "textures",  "pak123456789.pak", "pak1234567890.pak"};
    EXPECT_EQ(pak_names(listing), (std::vector<std::string>{"pak0.pak", "PAK1.PAK", "pak2.pak",
                                                            "pak10.pak", "pak123456789.pak"}));
}

TEST(TextureSources, EntryNamesThatStayInTheTexturesFolder) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Both slash and backslash separate parts, and no part may be empty, "." or "..". Dots within
    // a longer part, as in a..b, are harmless.
    const std::vector<Case> cases = {
        {"textures/e1u1/wall.wal", true},   {"textures/a..b/x.wal", true},
        {"textures/../x.wal", false},       {"textures/e1u1/../../x.wal", false},
        {"textures/.\\x.wal", false},       {"textures\\..\\..\\x.wal", false},
        {"textures//x.wal", false},         {"textures/./x.wal", false},
        {"textures/e1u1/wall.wal/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safe_entry_name(c.name), c.safe);
    }
    EXPECT_EQ(tga_name("textures/e1u1/Wall.WAL"), "textures/e1u1/Wall.tga");
}
