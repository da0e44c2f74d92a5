// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/name_findings.h"

#include <gtest/gtest.h>

using namespace walsmith;

// Enters the names one after another in a single book, so the order of the steps matters: each
// collision is reported for the later file and names the earlier one.
TEST(TextureNames, BookFindsTheEarlierTextureOfTheSameStoredName) {
    struct Step {
        const char* name;
        const char* path;
        const char* text;  // the collision's text, or "" for none
    };
    // A stored name keeps 31 characters. "base/" and the alphabet make 5 + 26 = 31, so the endings
    // _1 and _2 are lost and the two names become equal. "base/floor2" shows that a shared
    // beginning alone is no collision.
    const std::vector<Step> steps = {
        {"base/wall", "p/base/wall.tga", ""},
        {"base/floor", "p/base/floor.tga", ""},
        {"base/wall", "p/base/wall.TGA",
         "stored name \"base/wall\" is also that of p/base/wall.tga: the two become one texture; "
         "rename one"},
        {"base/Floor", "p/base/Floor.tga",
         "stored name \"base/Floor\" differs from \"base/floor\" of p/base/floor.tga only in "
         "letter case: the two become one texture on Windows; rename one"},
        {"base/floor2", "p/base/floor2.tga", ""},
        {"base/abcdefghijklmnopqrstuvwxyz_1", "p/1.tga", ""},
        {"base/abcdefghijklmnopqrstuvwxyz_2", "p/2.tga",
         "stored name \"base/abcdefghijklmnopqrstuvwxyz\" is also that of p/1.tga: the two "
         "become one texture; rename one"},
    };
    // Must stay outside the loop, since a new book for each step would never find an earlier name.
    NameBook book;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        const auto found = book.enter(step.name, step.path);
        EXPECT_EQ(found ? found->text : "", step.text);
        if (found) {
            EXPECT_EQ(found->code, FindingCode::name_collision);
            // The finding belongs to the file just entered, while its text points to the one that
            // was there first.
            EXPECT_EQ(found->path, step.path);
        }
    }
}

TEST(TextureNames, CharactersAreNamedWithWhatTheyDoInAMapOrAnEngine) {
    struct Case {
        std::string name;
        std::string holds;  // the text after "name \"<name>\" holds ", or "" for no finding
    };
    // Only the first character of each kind is quoted: "B" but not "X", "(" but not ")", and 0xC3
    // but not the 0xA9 after it. A name with two kinds, like the last one, still gives one
    // finding, its parts joined by a semicolon.
    const std::vector<Case> cases = {
        {"base/ok_name-2", ""},
        {"base/wall.v2",
         "\".\": tools that take what follows a dot for a file extension cut the name there"},
        {"base/a(b)",
         "\"(\": a map compiler reads it as a word of its own and cuts the name there"},
        {"base/caf\xC3\xA9",
         "byte 0xC3: how it shows and which file it names depends on each system's character "
         "set"},
        {"base/+0lava",
         "\"+\": editors and compilers may give it a meaning (\"+\" starts an animation, \"*\" a "
         "liquid in Quake) or refuse it"},
        {"Base/X\ty",
         "upper case (\"B\"): editors and compilers often write names in lower case, and a Linux "
         "server, which tells case apart, then finds no file; white space (0x09): a .map "
         "file splits its lines there, so the compiler misreads the face"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Finding> findings;
        check_texture_name(c.name, c.name + ".tga", "p/" + c.name + ".tga", findings);
        // The check may add findings of other kinds for the same name. They are dropped so that
        // the count below is about characters alone.
        std::erase_if(findings,
                      [](const Finding& f) { return f.code != FindingCode::name_characters; });
        if (c.holds.empty()) {
            EXPECT_TRUE(findings.empty());
            // There is no finding to look at, and findings[0] would be out of range.
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].text, "name \"" + c.name + "\" holds " + c.holds);
    }
}
