// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/source/source_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/message_sink.h"
#include "support/png_builder.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// The same 2 x 1 picture, red then blue, as a file of each kind: every row needs one here.
std::map<std::string, Bytes> picture_files() {
    TgaImage tga = solid_tga(2, 1, {0, 0, 0});
    tga.data = {0, 0, 255, 255, 0, 0};  // blue, green, red
    PngPicture png;
    png.width = 2;
    png.height = 1;
    png.samples = {255, 0, 0, 0, 0, 255};  // red, green, blue
    return {{"TGA", tga_bytes(tga)}, {"PNG", png_bytes(png)}};
}

SourceFile loaded(const SourceKind& kind, Bytes bytes) {
    SourceFile file;
    file.kind = &kind;
    file.path = std::string("t/x") + kind.extension;
    file.load.opened = true;
    file.load.file_size = bytes.size();
    file.load.bytes = std::move(bytes);
    return file;
}

}  // namespace

// A file is of the kind its extension names, in any letter case, and a source only when the
// options enable that kind.
TEST(SourceKinds, AFileIsTheKindItsExtensionNames) {
    struct Case {
        const char* name;
        bool png;
        const char* kind;  // its row's name; nullptr: no source
    };
    const std::vector<Case> cases = {
        {"wall.tga", false, "TGA"},      {"wall.TGA", false, "TGA"}, {"wall.png", false, nullptr},
        {"wall.PnG", true, "PNG"},       {"wall.tga", true, "TGA"},  {"wall.wal", true, nullptr},
        {"wall.tga.bak", true, nullptr}, {"tga", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.png ? " -png" : ""));
        const SourceKind* kind = source_kind_of(c.name, {c.png});
        if (c.kind == nullptr) {
            EXPECT_EQ(kind, nullptr);
            continue;
        }
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->name, c.kind);
        EXPECT_EQ(kind_of_file(c.name), kind);
    }
    // The first row, whose files are always sources, wins a WAL over the later ones.
    EXPECT_STREQ(default_source_kind().name, "TGA");
    EXPECT_EQ(default_source_kind().option, nullptr);
    EXPECT_LT(source_precedence(default_source_kind()), source_precedence(*kind_of_file("a.png")));
}

// The texts that name the kinds and the command that converts them.
TEST(SourceKinds, TextsNameTheKindsTheOptionsEnable) {
    EXPECT_EQ(source_kind_names({false}), "TGA");
    EXPECT_EQ(source_kind_names({true}), "TGA or PNG");
    EXPECT_EQ(converter_command(SourceOptions{false}), "walsmith");
    EXPECT_EQ(converter_command(SourceOptions{true}), "walsmith -png");
    EXPECT_EQ(converter_command(default_source_kind()), "walsmith");
    EXPECT_EQ(converter_command(*kind_of_file("a.png")), "walsmith -png");
    EXPECT_EQ(enabled_kind_count({false}), 1u);
    EXPECT_EQ(enabled_kind_count({true}), 2u);
}

// Every row reads the same picture into the one source picture alike, tells its sides from
// its first bytes, and refuses a file cut short when it is checked and when it is decoded.
TEST(SourceKinds, EveryRowReadsTheOneSourcePicture) {
    const std::map<std::string, Bytes> files = picture_files();
    for (const SourceKind& kind : source_kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(files.count(kind.name), 1u) << "no picture file of this kind in the test";
        const Bytes& bytes = files.at(kind.name);

        const Bytes head(bytes.begin(), bytes.begin() + static_cast<long>(std::min(kind.head_bytes,
                                                                                   bytes.size())));
        const auto sides = kind.sides(head);
        ASSERT_TRUE(sides);
        EXPECT_EQ(sides->width, 2u);
        EXPECT_EQ(sides->height, 1u);
        EXPECT_TRUE(kind.memory(head, false));

        BufferSink sink;
        const SourceDecode decoded = kind.decode("t/x", bytes, nullptr, false, sink);
        ASSERT_TRUE(decoded.image);
        EXPECT_EQ(decoded.image->pixel_size, 3u);
        EXPECT_EQ(Bytes(decoded.image->pixels.begin(), decoded.image->pixels.end()),
                  (Bytes{0, 0, 255, 255, 0, 0}));
        EXPECT_EQ(sink.text(Stream::err), "");

        const SourceFile file = loaded(kind, bytes);
        EXPECT_TRUE(kind.gate(file, false, sink));
        const SourceCheck check = kind.check(file, false);
        EXPECT_EQ(check.refusal.fault, SourceFault::none);
        EXPECT_FALSE(check.alpha);  // no alpha to count

        const Bytes cut(bytes.begin(), bytes.end() - 4);
        EXPECT_NE(kind.check(loaded(kind, cut), false).refusal.fault, SourceFault::none);
        BufferSink refused;
        const bool passed = kind.gate(loaded(kind, cut), false, refused);
        if (passed) {
            EXPECT_FALSE(kind.decode("t/x", cut, nullptr, false, refused).image);
        }
        EXPECT_NE(refused.text(Stream::err), "");
    }
}
