// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/file_findings.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/platform.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

// The file "t/x.tga" of `bytes` as its kind loads it.
SourceFile loaded(const std::vector<uint8_t>& bytes) {
    SourceFile file;
    file.kind = kind_of_file("t/x.tga");
    file.path = "t/x.tga";
    // The load result is filled in by hand as a successful read would leave it, so the tests touch
    // no disk; the size must agree with the bytes held.
    file.load.opened = true;
    file.load.bytes = bytes;
    file.load.file_size = bytes.size();
    return file;
}

// The image is taken by value, so the caller's stays as it was. Only the descriptor byte changes:
// the pixels keep their order, and the header alone says how they are stored.
std::vector<uint8_t> with_descriptor(TgaImage image, uint8_t descriptor) {
    image.header.descriptor = descriptor;
    return tga_bytes(image);
}

// The picture is 2x2, so its data must cover exactly 4 pixels: a count of 3 leaves the last one
// without data, and 5 goes one beyond it.
std::vector<uint8_t> run_length(unsigned count) {
    TgaImage image{tga_header(kTgaTrueColorRle, 2, 2, 24), {}, {}, {}};
    append_run(image.data, count, {1, 2, 3});
    return tga_bytes(image);
}

}  // namespace

// The checker says in its own words why the converter refuses a TGA and what mends it, without
// the path (the finding's own) and without the converter's "Error:".
TEST(FileFindings, EachRefusalSaysWhyAndWhatMendsIt) {
    const std::string kSaveAgain = "; save it again from the image editor";
    const std::string kTrueColour =
        "; save it as a 24- or 32-bit true-colour TGA (walsmith -fixtga rewrites 8-bit "
        "colour-mapped and greyscale files)";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // Each file is meant to have one reason for refusal. The 16-bit one, for instance, carries the
    // full two bytes of its single pixel, so its depth is at fault and not missing data.
    const std::vector<Case> cases = {
        {"no header", std::vector<uint8_t>(10, 0),
         "the converter refuses it: shorter than a TGA header (18 bytes)" + kSaveAgain},
        {"colour-mapped", tga_bytes({tga_header(kTgaColorMapped, 1, 1, 8), {}, {}, {0}}),
         "the converter refuses image type 1" + kTrueColour},
        {"16 bits a pixel", tga_bytes({tga_header(kTgaTrueColor, 1, 1, 16), {}, {}, {0, 0}}),
         "the converter refuses 16 bits a pixel" + kTrueColour},
        {"right to left", with_descriptor(solid_tga(2, 2, {1, 2, 3}), kTgaRightToLeft),
         "the converter refuses it: stored right to left, it would come out mirrored; walsmith "
         "-fixtga turns it round"},
        {"a run-length stream that ends early", run_length(3),
         "the converter refuses it: its run-length data ends before the last pixel" + kSaveAgain},
        {"a run past the last pixel", run_length(5),
         "the converter refuses it: a run-length packet runs past the last pixel" + kSaveAgain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Finding> findings;
        EXPECT_FALSE(check_source(loaded(c.bytes), false, findings));
        // A fatal check, because the lines below index the first finding; it also holds the
        // checker to one finding per refused file.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].code, FindingCode::tga_refused);
        EXPECT_EQ(findings[0].path, "t/x.tga");
        EXPECT_EQ(findings[0].text, c.text);
    }
}

// A source of any kind that cannot be opened is refused under its own kind's code.
TEST(FileFindings, EveryKindRefusesAFileItCannotOpenUnderItsCode) {
    // Walking the table of kinds means a kind added there is tested without a change here.
    for (const SourceKind& kind : source_kinds()) {
        SCOPED_TRACE(kind.name);
        SourceFile file;
        file.kind = &kind;
        file.path = std::string("t/x") + kind.extension;
        file.load.error_number = ENOENT;
        file.held = false;
        std::vector<Finding> findings;
        EXPECT_FALSE(check_source(file, false, findings));
        ASSERT_EQ(findings.size(), 1u);
        // The kind's row gives its code by name, so that name must be one the lookup knows.
        EXPECT_EQ(findings[0].code, finding_code_named(kind.refused_code));
        EXPECT_EQ(findings[0].path, file.path);
        // The reason is built from the same error number, since the system's wording can differ
        // between platforms.
        EXPECT_EQ(findings[0].text, "the converter cannot open it: " + system_error_text(ENOENT));
    }
}
