// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/texture_ini.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "ini/ini_file.h"

using namespace walsmith;

// Checks the ini text written for textures against the code that reads it. The first test passes
// the output of texture_ini_text to parse_ini, then has lookup_texture_info fill a fresh
// TextureInfo per texture; the second lists names that fits_ini_section takes or refuses.
TEST(TextureIni, TheConverterReadsEveryNumberBack) {
    const std::vector<IniTexture> textures = {
        {"wall", {1, 2, 3}},
        {"sky", {4, 0, 0}},
        {"big", {4294967295u, 2147483648u, 4294967294u}},
    };
    const std::string text = texture_ini_text(textures);
    // The exact text is pinned: a blank line precedes each section but the first.
    EXPECT_EQ(text,
              "[wall]\nFlags=1\nContents=2\nValue=3\n"
              "\n[sky]\nFlags=4\nContents=0\nValue=0\n"
              "\n[big]\nFlags=4294967295\nContents=2147483648\nValue=4294967294\n");
    const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    for (const IniTexture& texture : textures) {
        SCOPED_TRACE(texture.section);
        // The converter starts from zero and applies the matched section's lines.
        TextureInfo info;
        BufferSink sink;
        // The lookup name has a folder, as in e1u1/wall, while the heading is plain [wall], so the
        // match must do without the folder.
        ASSERT_TRUE(lookup_texture_info(ini, "f", "e1u1/" + texture.section, info, sink));
        EXPECT_EQ(info.flags, texture.info.flags);
        EXPECT_EQ(info.contents, texture.info.contents);
        EXPECT_EQ(info.value, texture.info.value);
    }
}

TEST(TextureIni, NamesThatCannotHeadASection) {
    struct Case {
        std::string name;
        bool fits;
    };
    // A ] or a line break inside the name would end the heading early; an opening bracket does no
    // harm. The explicit length 3 keeps the NUL in the string.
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
