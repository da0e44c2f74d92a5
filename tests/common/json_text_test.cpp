// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/json_text.h"

#include <gtest/gtest.h>

using namespace walsmith;

TEST(JsonText, EscapesWhatJsonNeedsAndReplacesBytesThatAreNotUtf8) {
    struct Case {
        std::string text;
        std::string json;
    };
    // Each byte of a malformed sequence gets its own replacement, so the three bytes of the
    // surrogate give three. Byte 0x7f passes unescaped, because JSON demands escapes only below
    // 0x20 and for the quote and backslash. The text with a NUL is given its length, 9, or it
    // would end after "nul".
    const std::vector<Case> cases = {
        {"", "\"\""},
        {"plain/path.tga", "\"plain/path.tga\""},
        {"say \"hi\" \\ back", "\"say \\\"hi\\\" \\\\ back\""},
        {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
        {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
        {"\x1f\x7f", "\"\\u001f\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"latin \xe9!", "\"latin \\ufffd!\""},          // a lone Latin-1 byte
        {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},     // a sequence cut short at the end
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},             // an overlong "/"
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
        {"\x80x", "\"\\ufffdx\""},                                 // a stray continuation byte
    };
    for (const Case& c : cases) {
        // Traces the expected JSON because the raw text may hold a NUL or invalid bytes.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json_string(c.text), c.json);
    }
}
