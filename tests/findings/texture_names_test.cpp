// SPDX-License-Identifier: GPL-2.0-or-later
#include "findings/texture_names.h"

#include <gtest/gtest.h>

using namespace walsmith;

// Enters a sequence of names and paths into one NameBook and checks what each call reports. The
// steps share the book, so their order matters: a collision is found against an earlier step,
// whose path appears in the text, while the finding's own path is the new one.
TEST(TextureNames, BookFindsTheEarlierTextureOfTheSameStoredName) {
    struct Step {
        const char* name;
        const char* path;
        const char* text;  // the collision's text, or "" for none
    };
    // The last two names are 33 characters long and differ in the last one; the stored name keeps
    // 31, so both end at the z.
    const std::vector<Step> steps = {
        {"base/wall", "p/base/wall.tga", ""},
        {"base/floor", "p/base/floor.tga", ""},
        {"base/wall", "p/base/wall.TGA",
         "stored name \"base/wall\" is also that of p/base/wall.tga: the two become one texture"},
        {"base/Floor", "p/base/Floor.tga",
         "stored name \"base/Floor\" differs from \"base/floor\" of p/base/floor.tga only in "
         "letter case: the two become one texture on Windows"},
        {"base/floor2", "p/base/floor2.tga", ""},
        {"base/abcdefghijklmnopqrstuvwxyz_1", "p/1.tga", ""},
        {"base/abcdefghijklmnopqrstuvwxyz_2", "p/2.tga",
         "stored name \"base/abcdefghijklmnopqrstuvwxyz\" is also that of p/1.tga: the two "
         "become one texture"},
    };
    NameBook book;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        const auto found = book.enter(step.name, step.path);
        EXPECT_EQ(found ? found->text : "", step.text);
        if (found) {
            EXPECT_EQ(found->code, FindingCode::name_collision);
            EXPECT_EQ(found->path, step.path);
        }
    }
}
