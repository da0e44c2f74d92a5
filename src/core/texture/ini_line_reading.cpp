// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/ini_line_reading.h"

#include <algorithm>

#include "common/text_format.h"

namespace walsmith {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view without_leading_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// Nothing but blanks, or a ";" or "#" comment after them.
bool is_comment_or_blank(std::string_view text) {
    text = without_leading_blanks(text);
    return text.empty() || text.front() == ';' || text.front() == '#';
}

// The key the line seems meant for: its first word, when that is a key in any letter case.
const TextureKeyName* intended_key(std::string_view line) {
    const std::string_view text = without_leading_blanks(line);
    const auto word_end = std::find_if(text.begin(), text.end(), [](char c) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    });
    const auto word = text.substr(0, static_cast<size_t>(word_end - text.begin()));
    for (const TextureKeyName& key : kTextureKeys) {
        if (std::equal(word.begin(), word.end(), key.name.begin(), key.name.end(),
                       [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
            return &key;
        }
    }
    return nullptr;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = ascii_lower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The text after the 0 of "0x10": an "x" and a hexadecimal digit.
bool looks_hexadecimal(std::string_view rest) {
    return rest.size() >= 2 && ascii_lower(rest[0]) == 'x' && hex_digit(rest[1]) >= 0;
}

// Its value, as a modder who wrote "0x10" meant it; nothing past 32 bits.
std::optional<uint32_t> hexadecimal_value(std::string_view rest) {
    uint64_t value = 0;
    for (size_t at = 1; at < rest.size() && hex_digit(rest[at]) >= 0; ++at) {
        value = value * 16 + static_cast<uint64_t>(hex_digit(rest[at]));
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<uint32_t>(value);
}

// What a texture takes of a number key's number: the surface numbers whole, the dithering
// share from 0 to 100 (a negative one is 0). Nothing for a scale factor the converter ignores.
std::optional<uint32_t> taken_number(TextureKey key, const IniNumber& number) {
    if (key == TextureKey::scale && !is_scale_factor(*number.value)) {
        return std::nullopt;
    }
    if (key == TextureKey::dither) {
        return number.negative ? 0u : std::min<uint32_t>(*number.value, 100);
    }
    return *number.value;
}

// The fault of a number line the converter matches, the first that holds.
IniLineFault number_fault(const IniLineReading& reading) {
    const IniNumber& number = reading.number;
    const TextureKey key = reading.key->key;
    if (!number.value) {
        return IniLineFault::no_number;
    }
    if (!reading.taken) {
        return IniLineFault::not_a_scale;
    }
    if (key == TextureKey::dither && number.negative && *number.value != 0) {
        return IniLineFault::negative_share;
    }
    if (key == TextureKey::dither && *number.value > 100) {
        return IniLineFault::share_above_100;
    }
    if (number.out_of_range) {
        return IniLineFault::out_of_range;
    }
    if (number.negative && *number.value != 0) {
        return IniLineFault::negative;
    }
    if (*number.value == 0 && looks_hexadecimal(number.rest)) {
        return IniLineFault::hexadecimal;
    }
    return is_comment_or_blank(number.rest) ? IniLineFault::none : IniLineFault::text_after;
}

}  // namespace

IniLineReading read_section_line(std::string_view line) {
    IniLineReading reading;
    reading.key = match_key_line(line);
    if (!reading.key) {
        if (!is_comment_or_blank(line)) {
            reading.meant = intended_key(line);
            reading.fault = reading.meant ? IniLineFault::key_spelling : IniLineFault::unknown;
        }
        return reading;
    }
    for (const TextureKeyName& key : kTextureKeys) {
        if (key.key == reading.key->key) {
            reading.meant = &key;
        }
    }
    if (reading.key->key == TextureKey::animation) {
        return reading;
    }
    reading.number = read_ini_number(reading.key->value);
    if (reading.number.value) {
        reading.taken = taken_number(reading.key->key, reading.number);
    }
    reading.fault = number_fault(reading);
    if (reading.fault == IniLineFault::hexadecimal) {
        reading.written = hexadecimal_value(reading.number.rest);
    }
    return reading;
}

IniLineReading read_leading_line(std::string_view line) {
    IniLineReading reading;
    if (!is_comment_or_blank(line)) {
        reading.meant = intended_key(line);
        reading.fault = reading.meant ? IniLineFault::before_section : IniLineFault::unknown;
    }
    return reading;
}

}  // namespace walsmith
