// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/json_text.h"

#include "common/text_format.h"

namespace walsmith {

namespace {

// Turns arbitrary bytes into a quoted JSON string in one left-to-right pass. json_string looks at
// the first byte of what is left, appends its escaped or literal form and drops the bytes it used
// up. Bytes from 0x80 up go to utf8_sequence_length, where a zero selects the replacement escape.
// No state is kept between calls.
constexpr std::string_view kReplacement = "\\ufffd";

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of `text`, or 0: no overlong forms,
// no surrogates, nothing past U+10FFFF.
size_t utf8_sequence_length(std::string_view text) {
    // Read without a check, so `text` must not be empty; the loop in json_string sees to that.
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte has a narrower range after some leads: ED A0 80, a surrogate, fails
        // because A0 is above 9F.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!is_continuation(static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string quoted = "\"";
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        // A rejected byte uses up only itself, so decoding resumes right after it: ED A0 80 gives
        // three replacements.
        size_t used = 1;
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c < 0x20) {
            quoted += format_text("\\u%04x", c);
        } else if (c < 0x80) {
            quoted += static_cast<char>(c);
        } else if (const size_t length = utf8_sequence_length(text); length > 0) {
            quoted.append(text.substr(0, length));
            used = length;
        } else {
            quoted += kReplacement;
        }
        text.remove_prefix(used);
    }
    return quoted + "\"";
}

}  // namespace walsmith
