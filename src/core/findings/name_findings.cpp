// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/name_findings.h"

#include <algorithm>
#include <string_view>

#include "common/text_format.h"
#include "core/texture/texture_name.h"

namespace walsmith {

namespace {

// Checks texture names for trouble in maps and engines, and spots names that become one. Two paths
// lead to findings: check_texture_name judges a name by itself, appending a finding for each rule
// it breaks, while NameBook::enter compares it with the names entered before. Both cut the name
// with stored_texture_name first, so they agree on what a map can name. The characters are sorted
// by a table of kinds whose predicates do not overlap, and is_other takes what the rest leave.
// NameBook keeps its state between calls, so its answers depend on the order in which textures are
// entered.
bool allowed_in_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/';
}

std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
    return text;
}

bool is_upper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_blank(unsigned char c) {
    return c == ' ' || c == '\t';
}
// What a map compiler's parser takes as a token of its own.
bool is_map_token(unsigned char c) {
    return std::string_view("{}()':\"").find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_dot(unsigned char c) {
    return c == '.';
}
// Tab lies below 0x20 but counts as blank, so it is left out here; 0x7F (delete) is included
// although it is ASCII, as it has no printable form.
bool is_outside_ascii(unsigned char c) {
    return (c < 0x20 && !is_blank(c)) || c >= 0x7F;
}
// The remainder of the other kinds: a character that allowed_in_name refuses falls into exactly
// one kind. A new predicate in the table must be excluded here too, or its characters are reported
// twice.
bool is_other(unsigned char c) {
    return !allowed_in_name(static_cast<char>(c)) && !is_upper(c) && !is_blank(c) &&
           !is_map_token(c) && !is_dot(c) && !is_outside_ascii(c);
}

// The characters a name should not hold, by what they do in a map or an engine.
struct CharacterKind {
    bool (*holds)(unsigned char);
    // Used as a format string with one argument, so each entry needs exactly one %s.
    const char* shown;  // how the first one met is named: %s takes it, quoted
    const char* effect;
};
// The order here is the order in the message, whatever the order in the name: "a.B" reports the
// upper case "B" before the dot.
constexpr CharacterKind kCharacterKinds[] = {
    {is_upper, "upper case (%s)",
     "editors and compilers often write names in lower case, and a Linux server, which tells "
     "case apart, then finds no file"},
    {is_blank, "white space (%s)",
     "a .map file splits its lines there, so the compiler misreads the face"},
    {is_map_token, "%s", "a map compiler reads it as a word of its own and cuts the name there"},
    {is_dot, "%s", "tools that take what follows a dot for a file extension cut the name there"},
    {is_outside_ascii, "byte %s",
     "how it shows and which file it names depends on each system's character set"},
    {is_other, "%s",
     "editors and compilers may give it a meaning (\"+\" starts an animation, \"*\" a liquid "
     "in Quake) or refuse it"},
};

// Bytes without a printable ASCII form are given in hex, one byte at a time: a UTF-8 "é" (0xC3
// 0xA9) shows as 0xC3, its first byte.
std::string shown_character(unsigned char c) {
    return c < 0x20 || c >= 0x7F ? format_text("0x%02X", c) : format_text("\"%c\"", c);
}

// "upper case ("B"): ...; white space (" "): ..." for each kind of character the name holds.
std::string character_effects(const std::string& name) {
    std::string text;
    for (const CharacterKind& kind : kCharacterKinds) {
        const auto first = std::find_if(name.begin(), name.end(), [&](char c) {
            return kind.holds(static_cast<unsigned char>(c));
        });
        // Only the first character of a kind is named, so a name with ten capitals still gets one
        // entry for upper case.
        if (first == name.end()) {
            continue;
        }
        text += text.empty() ? "" : "; ";
        text +=
            format_text(kind.shown, shown_character(static_cast<unsigned char>(*first)).c_str());
        text += std::string(": ") + kind.effect;
    }
    return text;
}

}  // namespace

void check_texture_name(const std::string& name, const std::string& relative_path,
                        const std::string& path, std::vector<Finding>& findings) {
    // The cut name is shorter only when something was cut, so its length is also the limit to
    // print: a name of 35 characters is stored with 31.
    if (const std::string stored = stored_texture_name(name); stored.size() < name.size()) {
        findings.push_back(
            {FindingCode::name_too_long, path, 0,
             format_text("name \"%s\" has %d characters, more than the %d a map can name; "
                         "it is stored as \"%s\": shorten the folder or file name",
                         name.c_str(), static_cast<int>(name.size()),
                         static_cast<int>(stored.size()), stored.c_str())});
    }
    // The whole name is tested, not the stored one, so a character beyond the cut is reported too.
    // The test also ensures that character_effects finds at least one kind and the message does
    // not end at "holds".
    if (!std::all_of(name.begin(), name.end(), allowed_in_name)) {
        findings.push_back(
            {FindingCode::name_characters, path, 0,
             format_text("name \"%s\" holds %s", name.c_str(), character_effects(name).c_str())});
    }
    if (relative_path.find('/') == std::string::npos) {
        findings.push_back({FindingCode::texture_at_top, path, 0,
                            "lies directly in textures/: editors list only the textures "
                            "of its subfolders, so move it into one"});
    }
}

// Each texture must be entered once: a second call for the same one would report it as colliding
// with itself.
std::optional<Finding> NameBook::enter(const std::string& whole_name, const std::string& path) {
    const std::string name = stored_texture_name(whole_name);
    // The key is the stored name in lower case, so one lookup finds both sorts of collision.
    // try_emplace leaves an existing holder alone, so later textures are compared with the first
    // one: after "e1/Wall", two textures named "e1/wall" are both reported against "e1/Wall", not
    // against each other.
    const auto [place, added] = by_folded_name_.try_emplace(folded(name), Holder{name, path});
    if (added) {
        return std::nullopt;
    }
    const Holder& earlier = place->second;
    if (earlier.name == name) {
        return Finding{FindingCode::name_collision, path, 0,
                       format_text("stored name \"%s\" is also that of %s: the two become one "
                                   "texture; rename one",
                                   name.c_str(), earlier.path.c_str())};
    }
    return Finding{FindingCode::name_collision, path, 0,
                   format_text("stored name \"%s\" differs from \"%s\" of %s only in letter "
                               "case: the two become one texture on Windows; rename one",
                               name.c_str(), earlier.name.c_str(), earlier.path.c_str())};
}

}  // namespace walsmith
