// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/ini/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace walsmith;

namespace {

// Runs parse_ini over a table of texts and compares the sections it returns. bytes_of makes the
// parser's input, and outline flattens the result to one string per section, so a single
// comparison covers names, lines, their order and their numbers.
std::vector<uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

// Each section as "name:line,line,..." for compact expectations.
std::vector<std::string> outline(const IniFile& file) {
    std::vector<std::string> result;
    for (const IniSection& section : file.sections) {
        std::string entry = section.name + "@" + std::to_string(section.number) + ":";
        for (const IniLine& line : section.lines) {
            entry += line.text + "@" + std::to_string(line.number) + ",";
        }
        result.push_back(entry);
    }
    return result;
}

}  // namespace

TEST(ParseIni, SectionsLinesAndPieces) {
    // Built by appending: some compilers warn falsely about chains of + on strings.
    const auto text = [](std::initializer_list<std::string> parts) {
        std::string joined;
        for (const std::string& part : parts) {
            joined += part;
        }
        return joined;
    };
    const std::string x255(255, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    // Lines before the first heading are dropped, and a byte order mark is skipped only at the
    // start of the file. A heading ends at its first ] or at the line's end, and its name keeps 63
    // bytes. A line stops at a NUL or carriage return. A line of 300 bytes gives pieces of 255 and
    // 45, both numbered 2.
    const std::vector<Case> cases = {
        {"", {}},
        {"Flags=1\n[a]\nFlags=8\r\nValue=2", {"a@2:Flags=8@3,Value=2@4,"}},
        {"\xEF\xBB\xBF[first]\nFlags=1\n", {"first@1:Flags=1@2,"}},
        {"[a]\n\xEF\xBB\xBF[b]\n", {"a@1:\xEF\xBB\xBF[b]@2,"}},
        {"[a\n[]\nFlags=1\n[b]x]\n", {"a@1:", "@2:Flags=1@3,", "b@4:"}},
        {std::string("[a]\nFla\0gs=1\nVa\rlue=2\n", 22), {"a@1:Fla@2,Va@3,"}},
        // Pieces of 255 bytes: the rest of a line, and a lone line feed, are lines too.
        {text({"[a]\n", x255, std::string(45, 'x'), "\n"}),
         {text({"a@1:", x255, "@2,", std::string(45, 'x'), "@2,"})}},
        {text({"[a]\n", x255, "\nz"}), {text({"a@1:", x255, "@2,@2,z@3,"})}},
        {text({"[", std::string(70, 'n'), "]\n"}), {text({std::string(63, 'n'), "@1:"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(outline(parse_ini(bytes_of(c.text))), c.expected);
    }
}
