// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace walsmith {

// A textureinfo.ini file as the converter reads it: one pass over its bytes, sections in
// file order, each with the lines that follow its header.

// One line as the reader takes it: a piece of at most 255 bytes of a physical line, cut at
// its first carriage return, line feed or NUL. A longer physical line goes on as further
// pieces, which are lines of their own.
struct IniLine {
    std::string text;
    uint32_t number = 0;  // the physical line it came from, counted from 1
};

struct IniSection {
    std::string name;  // at most 63 characters; may be empty ("[]" names no texture)
    uint32_t number = 0;
    std::vector<IniLine> lines;  // up to the next header
};

struct IniFile {
    std::vector<IniLine> leading;  // the lines before the first header, which nothing reads
    std::vector<IniSection> sections;
};

// Never fails: any bytes are an ini file. A UTF-8 byte-order mark at the start is skipped.
IniFile parse_ini(std::span<const uint8_t> bytes);

// The section name of a header line: the text after a leading "[" up to the first "]"
// or the end of the line, at most 63 characters. Nothing when the line is no header.
std::optional<std::string> ini_section_name(const std::string& line);

}  // namespace walsmith
