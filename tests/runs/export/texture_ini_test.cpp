// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/texture_ini.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "formats/ini/ini_file.h"

using namespace walsmith;

// Checks the ini text made from exported textures by feeding it back to the reader that the
// converter uses. group_ini_textures gathers textures by section name and picks one set of values
// for each group, and texture_ini_text writes the groups; parse_ini and lookup_texture_info then
// have to recover the same values. The two predicates tested further down decide which names
// survive this trip, since a section name and a next frame's name are limited by different
// characters.
TEST(TextureIni, TheConverterReadsEveryNumberBack) {
    const std::vector<IniTexture> textures = {
        {"wall", {1, 2, 3}},
        {"sky", {4, 0, 0}},
        {"big", {4294967295u, 2147483648u, 4294967294u}},
    };
    const std::string text = texture_ini_text(group_ini_textures(textures));
    EXPECT_EQ(text,
              "[wall]\nFlags=1\nContents=2\nValue=3\n"
              "\n[sky]\nFlags=4\nContents=0\nValue=0\n"
              "\n[big]\nFlags=4294967295\nContents=2147483648\nValue=4294967294\n");
    // The parser takes bytes with a length, so the text is passed as a view of its characters
    // without a copy.
    const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    for (const IniTexture& texture : textures) {
        SCOPED_TRACE(texture.section);
        // The converter starts from zero and applies the matched section's lines.
        TextureInfo info;
        BufferSink sink;
        // The texture is looked up by a name with a folder in front, while the section holds only
        // the last part, so this also covers the match by bare name.
        ASSERT_TRUE(lookup_texture_info(ini, "f", "e1u1/" + texture.section, info, sink));
        EXPECT_EQ(info.flags, texture.info.flags);
        EXPECT_EQ(info.contents, texture.info.contents);
        EXPECT_EQ(info.value, texture.info.value);
    }
}

TEST(TextureIni, TexturesLookedUpUnderOneSectionShareOneWithTheCommonestNumbers) {
    const std::vector<IniTexture> textures = {
        {"wall", {1, 0, 0}},  // loses its numbers to the two below
        {"sky", {0, 0, 0}},   // no numbers: no section
        {"wall", {2, 0, 0}}, {"wall", {2, 0, 0}}, {"a]b", {1, 0, 0}},   // cannot be written
        {"tie", {3, 0, 0}},  {"tie", {4, 0, 0}},                        // equal shares: the first's
        {"bare", {0, 0, 0}}, {"bare", {0, 0, 7}}, {"bare", {0, 0, 0}},  // most have none
        {"same", {5, 6, 7}}, {"same", {5, 6, 7}},
    };
    // members are positions in the list of textures, and value_or_flags is compared with the flags
    // alone.
    struct Expected {
        std::string section;
        std::vector<size_t> members;
        uint32_t value_or_flags;
        bool differ;
    };
    // Groups come in the order in which their names first appear. "wall" collects positions 0, 2
    // and 3 and takes flags 2, held by two of its three members. Position 4, "a]b", lands in no
    // group.
    const std::vector<IniGroup> groups = group_ini_textures(textures);
    const std::vector<Expected> expected = {
        {"wall", {0, 2, 3}, 2, true}, {"sky", {1}, 0, false},       {"tie", {5, 6}, 3, true},
        {"bare", {7, 8, 9}, 0, true}, {"same", {10, 11}, 5, false},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(groups.size(), expected.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(expected[i].section);
        EXPECT_EQ(groups[i].section, expected[i].section);
        EXPECT_EQ(groups[i].members, expected[i].members);
        EXPECT_EQ(groups[i].info.flags, expected[i].value_or_flags);
        EXPECT_EQ(groups[i].numbers_differ, expected[i].differ);
    }
    // One section each, zeros written out where members differ.
    EXPECT_EQ(texture_ini_text(groups),
              "[wall]\nFlags=2\nContents=0\nValue=0\n"
              "\n[tie]\nFlags=3\nContents=0\nValue=0\n"
              "\n[bare]\nFlags=0\nContents=0\nValue=0\n"
              "\n[same]\nFlags=5\nContents=6\nValue=7\n");
}

TEST(TextureIni, NamesThatCannotHeadASection) {
    struct Case {
        std::string name;
        bool fits;
    };
    // A closing bracket would end the section header early, and a line break or a zero byte would
    // break the line. An opening bracket does no harm. The length is given for "a\0b" because the
    // string would otherwise stop at the zero.
    const std::vector<Case> cases = {
        {"wall", true},
        {"+0~trigger", true},
        {"[odd", true},
        {"a]b", false},
        {"a\nb", false},
        {"a\rb", false},
        {std::string("a\0b", 3), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fits_ini_section(c.name), c.fits);
    }
}

TEST(TextureIni, TheConverterReadsTheNextFrameBack) {
    TextureInfo water{8, 0, 0};
    water.animation = "e1u1/water2";
    TextureInfo bare;
    bare.animation = "e1u1/bare2";
    TextureInfo other{8, 0, 0};
    other.animation = "e1u1/water3";
    const std::vector<IniTexture> textures = {
        {"water", water},  {"bare", bare},    {"plain", {1, 0, 0}},
        {"shared", water}, {"shared", other}, {"shared", water},
    };
    const std::vector<IniGroup> groups = group_ini_textures(textures);
    ASSERT_EQ(groups.size(), 4u);
    // A next frame alone makes a section; one that differs makes the members differ.
    EXPECT_TRUE(groups[3].numbers_differ);
    // Two of the three "shared" members name water2, so it wins over water3 just as the commonest
    // numbers do.
    EXPECT_EQ(groups[3].info.animation, "e1u1/water2");
    const std::string text = texture_ini_text(groups);
    EXPECT_EQ(text,
              "[water]\nFlags=8\nContents=0\nValue=0\nAnimation=e1u1/water2\n"
              "\n[bare]\nFlags=0\nContents=0\nValue=0\nAnimation=e1u1/bare2\n"
              "\n[plain]\nFlags=1\nContents=0\nValue=0\n"
              "\n[shared]\nFlags=8\nContents=0\nValue=0\nAnimation=e1u1/water2\n");
    const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    // "shared" is left out: its members disagree, so one section cannot give each of them its own
    // next frame.
    for (const IniTexture& texture : {textures[0], textures[1], textures[2]}) {
        SCOPED_TRACE(texture.section);
        TextureInfo info;
        BufferSink sink;
        ASSERT_TRUE(lookup_texture_info(ini, "f", "e1u1/" + texture.section, info, sink));
        EXPECT_EQ(info.animation, texture.info.animation);
        EXPECT_EQ(info.flags, texture.info.flags);
    }
}

TEST(TextureIni, NextFramesTheConverterReadsBackWhole) {
    struct Case {
        std::string name;
        bool fits;
    };
    // Spaces inside a name survive, but those at either end do not, as the reader trims a value.
    // 31 characters is the most that the header's 32-byte field holds with its terminator.
    const std::vector<Case> cases = {
        {"e1u1/water2", true},
        {"+0water", true},
        {"a b", true},
        {std::string(31, 'n'), true},
        {std::string(32, 'n'), false},  // a field without its terminator: cut to 31
        {" lead", false},
        {"trail\t", false},
        {"a\nb", false},
        {"a\rb", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fits_ini_name(c.name), c.fits);
    }
}
