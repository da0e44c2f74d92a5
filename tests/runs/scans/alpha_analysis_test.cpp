// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/scans/alpha_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_sink.h"
#include "support/game_folder.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace {

using Bytes = std::vector<uint8_t>;

// A 32-bit uncompressed image, one pixel per alpha given.
Bytes with_alphas(const std::vector<uint8_t>& alphas, uint8_t type = kTgaTrueColor) {
    // The width is the number of alphas and the height 1, so an empty list gives a picture of no
    // pixels. The colour bytes are the same everywhere, which leaves alpha as the one thing that
    // varies between pixels. The count has to fit the 16-bit width.
    TgaImage image;
    image.header = tga_header(type, static_cast<uint16_t>(alphas.size()), 1, 32);
    for (uint8_t alpha : alphas) {
        image.data.insert(image.data.end(), {9, 9, 9, alpha});
    }
    return tga_bytes(image);
}

// Spells out run lengths into one alpha per pixel: {{1, 128}, {9, 255}} becomes ten pixels, the
// first of them half transparent. The file itself is still uncompressed.
Bytes repeated(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> alphas;
    for (const auto& [count, alpha] : runs) {
        alphas.insert(alphas.end(), static_cast<size_t>(count), alpha);
    }
    return with_alphas(alphas);
}

struct AlphaCase {
    const char* what;
    Bytes bytes;
    bool read;
    bool has_alpha;
    bool is_semi;
    const char* message;  // %s stands for the path
};

}  // namespace

// The share is taken over all pixels: 1 of 10 is exactly 10% and counts, 1 of 11 is about 9.1% and
// does not, and 2 of 20 counts again. Having alpha is the weaker finding, since one 254 among a
// hundred pixels is enough for it.
TEST(AnalyzeAlpha, SemiTransparencyIsTenPercentOfAlphasFromTwoTo253) {
    Bytes rle;
    {
        TgaImage image;
        image.header = tga_header(kTgaTrueColorRle, 2, 1, 32);
        image.id_field.assign(5, 0x81);  // a run packet if it were read as the stream
        // Both pixels get alpha 128, so the decoded picture is wholly semi-transparent.
        append_run(image.data, 2, {1, 2, 3, 128});
        rle = tga_bytes(image);
    }
    // Two pixels need 8 bytes, so without the last one the second pixel lacks its alpha.
    Bytes cut_short = with_alphas({0, 0});
    cut_short.pop_back();
    // The largest pictures within the size limit, over a few bytes; one a column wider.
    TgaImage big_short;
    // 23170 x 23170 x 4 is 2147395600 bytes, just under the 2147483648 of 2 GiB. The size passes,
    // and the 8 bytes of data must be what fails.
    big_short.header = tga_header(kTgaTrueColor, 23170, 23170, 32);
    big_short.data.assign(8, 0);
    TgaImage big_rle;
    big_rle.header = tga_header(kTgaTrueColorRle, 23170, 23170, 32);
    // One packet covers 128 pixels and then the stream ends, so the reader fails where the next
    // packet header is due.
    append_run(big_rle.data, 128, {0, 0, 0, 0});
    TgaImage past_limit = big_rle;
    // One more column makes 2147488280 bytes, over the limit. The stream is as short as before, so
    // the expected message also shows that the size is judged first.
    past_limit.header.width = 23171;

    const std::vector<AlphaCase> cases = {
        {"one in ten", repeated({{1, 128}, {9, 255}}), true, true, true, ""},
        {"one in eleven", repeated({{1, 128}, {10, 255}}), true, true, false, ""},
        {"2 and 253 count", repeated({{1, 2}, {1, 253}, {18, 255}}), true, true, true, ""},
        {"0, 1 and 254 do not", repeated({{1, 0}, {1, 1}, {1, 254}}), true, true, false, ""},
        {"a single 254 is alpha", repeated({{1, 254}, {99, 255}}), true, true, false, ""},
        {"opaque", repeated({{7, 255}}), true, false, false, ""},
        {"greyscale 32-bit not analysed", with_alphas({0, 128}, kTgaGreyscale), true, false, false,
         ""},
        {"24-bit not analysed", tga_bytes(solid_tga(2, 2, {1, 2, 3})), true, false, false, ""},
        {"colour-mapped not analysed", with_alphas({0}, kTgaColorMapped), true, false, false, ""},
        {"rle decoded after the id field", rle, true, true, true, ""},
        {"no pixels", with_alphas({}), true, false, false, ""},
        {"short header", Bytes(17, 0), false, false, false,
         "Error: %s truncated (cannot read header)\n"},
        {"short pixel data", cut_short, false, false, false,
         "Error %s truncated: cannot read pixel data\n"},
        {"huge plain header, short file", tga_bytes(big_short), false, false, false,
         "Error %s truncated: cannot read pixel data\n"},
        {"huge rle header, short stream", tga_bytes(big_rle), false, false, false,
         "Skipping %s: truncated RLE packet header\n"},
        {"past the size limit", tga_bytes(past_limit), false, false, false,
         "Skipping %s: too large: 23171x23170 pixels take 2147488280 bytes, 2 GiB or more\n"},
    };
    TempFolder folder;
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.write("case.tga", c.bytes).string();
        // A new sink for each case keeps an earlier message out of the comparison.
        BufferSink sink;
        const AlphaUse use = analyze_alpha(path, sink);
        EXPECT_EQ(use.read, c.read);
        EXPECT_EQ(use.has_alpha, c.has_alpha);
        EXPECT_EQ(use.is_semi, c.is_semi);
        std::string message = c.message;
        // An empty pattern has no "%s": find would give npos and replace would throw.
        if (!message.empty()) {
            message.replace(message.find("%s"), 2, path);
        }
        EXPECT_EQ(sink.text(Stream::err), message);
        EXPECT_EQ(sink.text(Stream::out), "");
    }
}

TEST(AnalyzeAlpha, MissingFile) {
    TempFolder folder;
    const std::string path = (folder.path() / "none.tga").string();
    BufferSink sink;
    const AlphaUse use = analyze_alpha(path, sink);
    // All three flags must stay false when nothing could be read.
    EXPECT_FALSE(use.read || use.has_alpha || use.is_semi);
    EXPECT_EQ(sink.text(Stream::err), "Error: cannot open " + path + "\n");
}
