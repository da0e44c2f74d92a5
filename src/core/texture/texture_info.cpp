// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/texture_info.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/texture/texture_name.h"

namespace walsmith {

namespace {

constexpr uint64_t kMaxValue = 4294967295u;

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A key's number as the texture takes it: the surface numbers whole, the dithering share
// from 0 to 100 (a negative one is 0). Nothing for a scale factor the converter ignores.
std::optional<uint32_t> apply_number(TextureKey key, const IniNumber& number, TextureInfo& info) {
    switch (key) {
        case TextureKey::flags:
            return info.flags = *number.value;
        case TextureKey::value:
            return info.value = *number.value;
        case TextureKey::contents:
            return info.contents = *number.value;
        case TextureKey::scale:
            if (!is_scale_factor(*number.value)) {
                return std::nullopt;
            }
            return *(info.scale = *number.value);
        case TextureKey::dither:
        case TextureKey::animation:
            break;
    }
    info.dither = number.negative ? 0u : std::min<uint32_t>(*number.value, 100);
    return *info.dither;
}

// A line of the section; `folder` holds its textureinfo.ini, which a warning names.
void apply_key_line(const std::string& line, const std::string& folder, TextureInfo& info,
                    MessageSink& sink) {
    const auto key = match_key_line(line);
    if (!key) {
        return;
    }
    const int name_length = static_cast<int>(key->name.size());
    if (key->key == TextureKey::animation) {
        const std::string_view name = read_ini_name(key->value);
        if (!name.empty()) {
            info.animation = name;
            sink.out(format_text("  -> %.*s = %.*s\n", name_length, key->name.data(),
                                 static_cast<int>(name.size()), name.data()));
        }
        return;
    }
    const IniNumber number = read_ini_number(key->value);
    if (!number.value) {
        return;
    }
    if (const auto applied = apply_number(key->key, number, info)) {
        sink.out(format_text("  -> %.*s = %u\n", name_length, key->name.data(), *applied));
        return;
    }
    sink.err(
        format_text("Warning: %s/textureinfo.ini: \"%s\" is ignored: Scale must be 1, 2, 4 or 8\n",
                    folder.c_str(), line.c_str()));
}

}  // namespace

std::optional<KeyLine> match_key_line(std::string_view line) {
    // The first key that the line starts with decides.
    for (const TextureKeyName& key : kTextureKeys) {
        if (line.starts_with(key.name) && line.substr(key.name.size()).starts_with('=')) {
            return KeyLine{key.key, key.name, line.substr(key.name.size() + 1)};
        }
    }
    return std::nullopt;
}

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
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        number.negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        number.negative = false;
        number.rest = text.substr(at);
        return number;
    }
    uint64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(text[at] - '0'), kMaxValue + 1);
    }
    number.rest = text.substr(at);
    number.out_of_range = magnitude > kMaxValue;
    if (number.out_of_range) {
        number.value = static_cast<uint32_t>(kMaxValue);
        return number;
    }
    const auto value = static_cast<uint32_t>(magnitude);
    number.value = number.negative ? static_cast<uint32_t>(0u - value) : value;
    return number;
}

bool lookup_texture_info(const IniFile& ini, const std::string& folder,
                         const std::string& texture_name, TextureInfo& info, MessageSink& sink) {
    const std::string base_name = texture_section_name(texture_name);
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
            apply_key_line(line.text, folder, info, sink);
        }
    }
    return found;
}

std::string section_tga_path(const std::string& folder, const IniSection& section) {
    return folder + "/" + section.name + ".tga";
}

}  // namespace walsmith
