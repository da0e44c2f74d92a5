#include "wal/texture_info.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/file_load.h"
#include "common/message_sink.h"
#include "common/size_limit.h"
#include "common/text_format.h"

namespace {

constexpr size_t kNameLimit = 31;
constexpr uint64_t kMaxValue = 4294967295u;

// The part of the texture name that a section names: after the last "/".
std::string base_name_of(const std::string& texture_name) {
    std::string copy = texture_name.substr(0, std::min(texture_name.size(), kNameLimit));
    std::replace(copy.begin(), copy.end(), '\\', '/');
    const auto slash = copy.rfind('/');
    return slash == std::string::npos ? copy : copy.substr(slash + 1);
}

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number read the way a 32-bit unsigned conversion reads it: leading white
// space, an optional sign, digits; a minus gives the two's complement, a magnitude past
// the 32-bit range gives the largest value whatever the sign, and the rest is ignored.
std::optional<uint32_t> read_unsigned(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && is_white_space(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(text[at] - '0'), kMaxValue + 1);
    }
    if (magnitude > kMaxValue) {
        return static_cast<uint32_t>(kMaxValue);
    }
    const auto value = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

struct KeyLine {
    std::string_view key;  // with its "=", at the very start of the line
    uint32_t TextureInfo::*field;
    const char* report;
};

// Tried in this order; the first key that the line starts with decides.
constexpr KeyLine kKeys[] = {
    {"Flags=", &TextureInfo::flags, "  -> Flags = %u\n"},
    {"Value=", &TextureInfo::value, "  -> Value = %u\n"},
    {"Contents=", &TextureInfo::contents, "  -> Contents = %u\n"},
};

void apply_key_line(const std::string& line, TextureInfo& info, MessageSink& sink) {
    for (const KeyLine& key : kKeys) {
        if (line.starts_with(key.key)) {
            const auto number = read_unsigned(std::string_view(line).substr(key.key.size()));
            if (number) {
                info.*key.field = *number;
                sink.out(format_text(key.report, *number));
            }
            return;
        }
    }
}

}  // namespace

std::optional<IniFile> load_texture_ini(const std::string& folder) {
    int error_number = 0;
    const auto bytes = load_file(folder + "/textureinfo.ini", kSizeLimit, error_number);
    if (!bytes) {
        return std::nullopt;
    }
    return parse_ini(*bytes);
}

bool lookup_texture_info(const IniFile& ini, const std::string& folder,
                         const std::string& texture_name, TextureInfo& info, MessageSink& sink) {
    const std::string base_name = base_name_of(texture_name);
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
            apply_key_line(line.text, info, sink);
        }
    }
    return found;
}

bool lookup_texture_info(const std::string& folder, const std::string& texture_name,
                         TextureInfo& info, bool& ini_found, MessageSink& sink) {
    const auto ini = load_texture_ini(folder);
    if (!ini) {
        return false;
    }
    ini_found = true;
    return lookup_texture_info(*ini, folder, texture_name, info, sink);
}
