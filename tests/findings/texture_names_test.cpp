#include "findings/texture_names.h"

#include <gtest/gtest.h>

TEST(TextureNames, PathBelowTexturesWithoutExtensionCutTo31) {
    struct Case {
        const char* relative;
        const char* whole;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"base/wall.tga", "base/wall", "base/wall"},
        {"base/wall.WAL", "base/wall", "base/wall"},
        {"base\\sub\\wall.tga", "base/sub/wall", "base/sub/wall"},
        {"v1.0/wall.tga", "v1.0/wall", "v1.0/wall"},
        {"v1.0/wall", "v1.0/wall", "v1.0/wall"},
        {"wall.v2.tga", "wall.v2", "wall.v2"},
        {".tga", "", ""},
        {"base/abcdefghijklmnopqrstuvwxyz.tga", "base/abcdefghijklmnopqrstuvwxyz",
         "base/abcdefghijklmnopqrstuvwxyz"},
        {"base/abcdefghijklmnopqrstuvwxyz0.tga", "base/abcdefghijklmnopqrstuvwxyz0",
         "base/abcdefghijklmnopqrstuvwxyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(texture_path_name(c.relative), c.whole);
        EXPECT_EQ(texture_name_of(c.relative), c.stored);
    }
}

TEST(TextureNames, BookFindsTheEarlierTextureOfTheSameName) {
    struct Step {
        const char* relative;
        const char* text;  // the collision's text, or "" for none
    };
    const std::vector<Step> steps = {
        {"base/wall.tga", ""},
        {"base/floor.tga", ""},
        {"base/wall.TGA",
         "stored name \"base/wall\" is also that of p/base/wall.tga: the two "
         "become one texture"},
        {"base/Floor.tga",
         "stored name \"base/Floor\" differs from \"base/floor\" of "
         "p/base/floor.tga only in letter case: the two become one texture on "
         "Windows"},
        {"base/floor2.tga", ""},
        {"base/wall.wal",
         "stored name \"base/wall\" is also that of p/base/wall.tga: the two "
         "become one texture"},
    };
    NameBook book;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.relative);
        const auto found = book.enter(step.relative, std::string("p/") + step.relative);
        EXPECT_EQ(found ? found->text : "", step.text);
        if (found) {
            EXPECT_EQ(found->code, FindingCode::name_collision);
            EXPECT_EQ(found->path, std::string("p/") + step.relative);
        }
    }
}
