// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/texture_info.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/texture/ini_line_reading.h"
#include "core/texture/texture_name.h"

namespace walsmith {

namespace {

// Held in 64 bits so that kMaxValue + 1 in read_ini_number is 4294967296; in 32 bits it would wrap
// to 0.
constexpr uint64_t kMaxValue = 4294967295u;

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What the converter does with a line it does not read as written, for its warning; empty
// for a line it reads as written or that names no key.
std::string reading_text(const IniLineReading& reading) {
    // "%.*s" takes its length as an int, and a string_view does not promise a terminator. A line
    // that names no key gets length 0 and an empty text, so no null pointer is read.
    const int name_length = reading.meant ? static_cast<int>(reading.meant->name.size()) : 0;
    const char* name = reading.meant ? reading.meant->name.data() : "";
    // The 0 stands in only for ignored lines, whose texts print no number. The faults that print
    // it come after the test for an empty `taken` in number_fault.
    const uint32_t taken = reading.taken.value_or(0);
    switch (reading.fault) {
        case IniLineFault::none:
        case IniLineFault::unknown:
            break;
        case IniLineFault::key_spelling:
            return format_text("is ignored: only a line that starts with \"%.*s=\" is read",
                               name_length, name);
        case IniLineFault::before_section:
            return "is ignored: it comes before any section";
        case IniLineFault::no_number:
            return format_text("is ignored: no number follows \"%.*s=\"", name_length, name);
        case IniLineFault::not_a_scale:
            return "is ignored: Scale must be 1, 2, 4 or 8";
        case IniLineFault::negative_share:
            return "is read as 0: a share is not negative, and the texture is not dithered";
        case IniLineFault::share_above_100:
            return "is read as 100: a share is at most 100 percent";
        case IniLineFault::out_of_range:
            return format_text("is read as %u: the number does not fit in 32 bits", taken);
        case IniLineFault::negative:
            return format_text("is read as %u: a negative number", taken);
        case IniLineFault::hexadecimal:
            // "Flags=0x10" stops at the "x" with the number 0, and `written` holds 16, so the
            // warning ends in "(write 16)". Hexadecimal digits past 32 bits leave `written` empty
            // and give the shorter text.
            return reading.written ? format_text("is read as 0: hexadecimal is not read (write %u)",
                                                 *reading.written)
                                   : std::string("is read as 0: hexadecimal is not read");
        case IniLineFault::text_after:
            return format_text("is read as %u; \"%.*s\" is ignored", taken,
                               static_cast<int>(reading.number.rest.size()),
                               reading.number.rest.data());
    }
    return {};
}

// Serves section lines and leading lines alike. The pieces of one long physical line share its
// number, so several warnings may name the same line.
void warn_of_reading(const IniLine& line, const IniLineReading& reading, const std::string& folder,
                     MessageSink& sink) {
    const std::string text = reading_text(reading);
    if (!text.empty()) {
        sink.err(format_text("Warning: %s/textureinfo.ini:%u: \"%s\" %s\n", folder.c_str(),
                             line.number, line.text.c_str(), text.c_str()));
    }
}

// A line of the section, applied to `info` as the converter reads it; `folder` holds its
// textureinfo.ini, which a warning names.
void apply_key_line(const IniLine& line, const std::string& folder, TextureInfo& info,
                    MessageSink& sink) {
    // The reading holds views into line.text, so it must not outlive the line.
    const IniLineReading reading = read_section_line(line.text);
    if (reading.key) {
        const KeyLine& key = *reading.key;
        const int name_length = static_cast<int>(key.name.size());
        if (key.key == TextureKey::animation) {
            const std::string_view name = read_ini_name(key.value);
            // An empty name leaves the animation of an earlier line in place.
            if (!name.empty()) {
                // The assignment copies the characters, so `info` does not depend on the parsed
                // file afterwards.
                info.animation = name;
                sink.out(format_text("  -> %.*s = %.*s\n", name_length, key.name.data(),
                                     static_cast<int>(name.size()), name.data()));
            }
        } else if (reading.taken) {
            // `taken` is empty for a key without a number or a refused scale, and `info` then
            // keeps what it had. Otherwise the value is already limited: a dither to 100, a scale
            // to 1, 2, 4 or 8. A repeated key overwrites, so "Flags=1" followed by "Flags=2"
            // leaves 2.
            const uint32_t taken = *reading.taken;
            switch (key.key) {
                case TextureKey::flags:
                    info.flags = taken;
                    break;
                case TextureKey::value:
                    info.value = taken;
                    break;
                case TextureKey::contents:
                    info.contents = taken;
                    break;
                case TextureKey::dither:
                    info.dither = taken;
                    break;
                case TextureKey::scale:
                    info.scale = taken;
                    break;
                // Not reached, since the branch above takes Animation; it completes the list of
                // keys.
                case TextureKey::animation:
                    break;
            }
            // Prints the value applied, not the text: "Dither=150" shows 100, and the warning
            // after it tells why.
            sink.out(format_text("  -> %.*s = %u\n", name_length, key.name.data(), taken));
        }
    }
    // Outside the test for a matched key, because a misspelt key such as "flags=1" matches nothing
    // and still needs its warning.
    warn_of_reading(line, reading, folder, sink);
}

}  // namespace

std::optional<KeyLine> match_key_line(std::string_view line) {
    // The first key that the line starts with decides.
    for (const TextureKeyName& key : kTextureKeys) {
        // The "=" must follow at once: "Flags =1" and "Flagship=1" both fail here. The match is by
        // exact letter case.
        if (line.starts_with(key.name) && line.substr(key.name.size()).starts_with('=')) {
            // `value` points into the caller's line, which must outlive the KeyLine. For "Flags="
            // it is an empty view.
            return KeyLine{key.key, key.name, line.substr(key.name.size() + 1)};
        }
    }
    return std::nullopt;
}

// White space inside the name stays; text of nothing but white space gives an empty view, which
// apply_key_line takes as no name.
std::string_view read_ini_name(std::string_view text) {
    while (!text.empty() && is_white_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_white_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Read the way a 32-bit unsigned conversion reads it: a minus gives the two's complement, a
// magnitude past the 32-bit range gives the largest value whatever the sign.
IniNumber read_ini_number(std::string_view text) {
    IniNumber number;
    size_t at = 0;
    while (at < text.size() && is_white_space(text[at])) {
        ++at;
    }
    // One sign at most: in "--5" the second minus is no digit, so there is no number.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        number.negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        // A lone sign counts for nothing, so the flag is cleared and `value` stays empty, which
        // number_fault reports as no_number.
        number.negative = false;
        number.rest = text.substr(at);
        return number;
    }
    uint64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Capping at one past the largest value on each step keeps the product far below 64 bits
        // however many digits follow, and still marks the overflow. The loop runs on through the
        // remaining digits so that `rest` starts after them.
        magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(text[at] - '0'), kMaxValue + 1);
    }
    number.rest = text.substr(at);
    number.out_of_range = magnitude > kMaxValue;
    if (number.out_of_range) {
        number.value = static_cast<uint32_t>(kMaxValue);
        return number;
    }
    const auto value = static_cast<uint32_t>(magnitude);
    // Unsigned subtraction wraps by definition: "-1" gives 4294967295 and "-0" gives 0.
    number.value = number.negative ? static_cast<uint32_t>(0u - value) : value;
    return number;
}

bool lookup_texture_info(const IniFile& ini, const std::string& folder,
                         const std::string& texture_name, TextureInfo& info, MessageSink& sink) {
    const std::string base_name = texture_section_name(texture_name);
    // The loop does not stop at the first match: sections of the same name all apply, and a later
    // one overrides the keys it repeats. A matching section without lines still counts as found.
    bool found = false;
    for (const IniSection& section : ini.sections) {
        // An empty header names no texture, so it only closes the section before it.
        if (section.name.empty() || section.name != base_name) {
            continue;
        }
        sink.out(format_text("Matched [%s] in %s/textureinfo.ini\n", section.name.c_str(),
                             folder.c_str()));
        found = true;
        for (const IniLine& line : section.lines) {
            apply_key_line(line, folder, info, sink);
        }
    }
    return found;
}

void warn_of_leading_lines(const IniFile& ini, const std::string& folder, MessageSink& sink) {
    for (const IniLine& line : ini.leading) {
        // Nothing is applied to a texture here. Comments and lines that name no key give an empty
        // text and stay silent.
        warn_of_reading(line, read_leading_line(line.text), folder, sink);
    }
}

std::string section_tga_path(const std::string& folder, const IniSection& section) {
    // Folder "textures/e1u1" and section "wall" give "textures/e1u1/wall.tga".
    return folder + "/" + section.name + ".tga";
}

}  // namespace walsmith
