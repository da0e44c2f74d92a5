// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/texture/texture_info.h"

namespace walsmith {

// Whether the converter reads a line of a textureinfo.ini as it is written: the one decision
// behind the converter's warnings and the checker's findings on such lines. Blank lines and
// lines that start with ";" or "#" (after blanks) are comments.

// What the converter makes of a line otherwise than written.
enum class IniLineFault {
    none,             // read as written: a key line taken whole, a blank line, a comment
    unknown,          // names no key: ignored
    key_spelling,     // names a key, not as "Key=" at its start (blanks, letter case): ignored
    before_section,   // a key line before the first section header: ignored
    no_number,        // a number key without a number: ignored
    not_a_scale,      // a Scale= other than 1, 2, 4 or 8: ignored
    negative_share,   // a negative Dither=: read as 0
    share_above_100,  // a Dither= above 100: read as 100
    out_of_range,     // a number past 32 bits: read as the largest
    negative,         // a minus sign: read as the two's complement
    hexadecimal,      // "0x" and hexadecimal digits: read as 0, the rest ignored
    text_after,       // more than a comment after the number: the number read, the rest ignored
};

struct IniLineReading {
    IniLineFault fault = IniLineFault::none;
    // The key line as the converter matches it (nothing when it does not: then it is ignored).
    std::optional<KeyLine> key;
    // The key the line names, matched or not; null for a line that names none.
    const TextureKeyName* meant = nullptr;
    // Of a number key the converter matches: the number as read, and what the texture takes
    // (nothing when the line is ignored).
    IniNumber number;
    std::optional<uint32_t> taken;
    // hexadecimal: the value written, when it fits in 32 bits.
    std::optional<uint32_t> written;
};

// A line of a section.
IniLineReading read_section_line(std::string_view line);

// A line before the first section header, which the converter never reads.
IniLineReading read_leading_line(std::string_view line);

}  // namespace walsmith
