// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/wal/surface_bits.h"

#include <gtest/gtest.h>

using namespace walsmith;

namespace {

using Names = std::vector<std::string>;

}  // namespace

TEST(SurfaceBits, NamesQuakeTwoSurfaceFlags) {
    struct Case {
        uint32_t flags;
        Names names;
    };
    // Names come from the lowest bit up, so 0x80000021 splits into 0x1, 0x20 and 0x80000000. A bit
    // without a name is kept as hex instead of being dropped, and 0x3FF and 0x400 mark the border
    // between the two.
    const std::vector<Case> cases = {
        {0, {}},
        {0x1, {"LIGHT"}},
        {0x18, {"WARP", "TRANS33"}},
        {0x3FF,
         {"LIGHT", "SLICK", "SKY", "WARP", "TRANS33", "TRANS66", "FLOWING", "NODRAW", "HINT",
          "SKIP"}},
        {0x400, {"0x400"}},
        {0x80000021, {"LIGHT", "TRANS66", "0x80000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(surface_flag_names(c.flags), c.names);
    }
}

TEST(SurfaceBits, NamesQuakeTwoContents) {
    struct Case {
        uint32_t contents;
        Names names;
    };
    // Bits without a name are listed one by one, so 0xC0000000 gives two entries, not one joined
    // number. The value 0x80 lies just above the seven lowest named bits, and 0x30000 covers two
    // neighbours.
    const std::vector<Case> cases = {
        {0, {}},
        {0x2, {"WINDOW"}},
        {0x7F, {"SOLID", "WINDOW", "AUX", "LAVA", "SLIME", "WATER", "MIST"}},
        {0x80, {"0x80"}},
        {0x8000 | 0x40000 | 0x800000, {"AREAPORTAL", "CURRENT_0", "CURRENT_DOWN"}},
        {0x30000, {"PLAYERCLIP", "MONSTERCLIP"}},
        {0x3F000000, {"ORIGIN", "MONSTER", "DEADMONSTER", "DETAIL", "TRANSLUCENT", "LADDER"}},
        {0xC0000000, {"0x40000000", "0x80000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        EXPECT_EQ(content_names(c.contents), c.names);
    }
}
