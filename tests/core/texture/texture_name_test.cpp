// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/texture/texture_name.h"

using namespace walsmith;

TEST(DeriveTextureName, NameRule) {
    struct NameCase {
        std::string path;
        std::string textures;  // the game folder's textures folder as the walk names it
        std::string name;
        std::string stored;
    };
    const std::string forty(40, 'x');
    const std::string deep = std::string(250, 'd') + "/textures";
    const std::string mine = "/home/me/mytextures/q2/baseq2/textures";
    const std::vector<NameCase> cases = {
        {"./textures/metal/plate2.tga", "./textures", "metal/plate2", "metal/plate2"},
        // Only the game's own textures folder is cut off, however its parents are named.
        {mine + "/metal/plate2.tga", mine, "metal/plate2", "metal/plate2"},
        {deep + "/a.tga", deep, "a", "a"},
        {"./textures/textures/x.tga", "./textures", "textures/x", "textures/x"},
        {"game\\main/textures/sub\\plate2.TGA", "game\\main/textures", "sub/plate2", "sub/plate2"},
        {"./textures/e1u1/plate.old.tga", "./textures", "e1u1/plate.old", "e1u1/plate.old"},
        {"./textures/" + forty + ".tga", "./textures", forty, std::string(31, 'x')},
        // A path outside the folder is taken whole.
        {"./texturesque/a.tga", "./textures", "./texturesque/a", "./texturesque/a"},
        {"", "./textures", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string name = derive_texture_name(c.path, c.textures);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(stored_texture_name(name), c.stored);
    }
}
