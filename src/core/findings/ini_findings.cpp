// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/ini_findings.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "common/text_format.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"

namespace walsmith {

namespace {

// Compares what a parsed textureinfo.ini says with what the converter makes of it. Sections are
// taken in file order: each is checked for a repeated name and for a TGA to apply to, then its
// lines are checked one by one. A line the converter's own matcher accepts has its value checked,
// as a number or as a next frame's name; the others are sorted into comments, near misses of a
// key, and unknown text. Values are read with the same kind of helper calls throughout, so that a
// message can quote the value read beside the text written.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view without_leading_blanks(std::string_view text) {
    // The emptiness test guards `front()`, which must not be called on an empty view; a text of
    // blanks alone ends up empty.
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// Nothing but blanks, or a ";" or "#" comment after them.
bool is_comment_or_blank(std::string_view text) {
    // Serves whole lines and also the text left after a number, which is why "Flags=16 ; glass"
    // passes and "Flags=16 glass" does not.
    text = without_leading_blanks(text);
    return text.empty() || text.front() == ';' || text.front() == '#';
}

// The key the line seems meant for: its first word, when that is a key in any letter case.
const TextureKeyName* intended_key(std::string_view line) {
    // The word ends at the first character that is no ASCII letter: "flags = 16" gives "flags" and
    // finds the Flags key, while "Flagsx=16" gives "Flagsx" and finds none.
    const std::string_view text = without_leading_blanks(line);
    const auto word_end = std::find_if(text.begin(), text.end(), [](char c) {
        return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    });
    const auto word = text.substr(0, static_cast<size_t>(word_end - text.begin()));
    for (const TextureKeyName& key : kTextureKeys) {
        // With both ends given, `std::equal` also compares the lengths, so a word that is only the
        // beginning of a key does not match, nor does an empty one.
        if (std::equal(word.begin(), word.end(), key.name.begin(), key.name.end(),
                       [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
            return &key;
        }
    }
    return nullptr;
}

// The keys the converter reads, as "\"Flags=\", \"Value=\" and \"Contents=\"".
std::string key_names() {
    std::string names;
    const size_t count = std::size(kTextureKeys);
    for (size_t i = 0; i < count; ++i) {
        // The separator depends on the position: nothing before the first name, " and " before the
        // last, a comma before those between. The list comes from the key table, so a new key
        // shows up in the message by itself.
        names.append(i == 0 ? "" : i + 1 == count ? " and " : ", ");
        names.append("\"").append(kTextureKeys[i].name).append("=\"");
    }
    return names;
}

// A number line the converter applies: what it reads, against what was written.
void check_number(const std::string& path, const IniLine& line, const KeyLine& key,
                  const CheckSettings& settings, std::vector<Finding>& findings) {
    const IniNumber number = read_ini_number(key.value);
    const char* text = line.text.c_str();
    std::string problem;
    const bool dither = key.key == TextureKey::dither;
    // The first branch that fits supplies the one problem reported, so the order matters. The
    // scale and dither rules come first because their limits differ from those of stored numbers:
    // a dither of -5 is reported as a negative share, not as a stored number.
    if (key.key == TextureKey::scale && number.value && !is_scale_factor(*number.value)) {
        problem = "the converter takes only 1, 2, 4 or 8 and ignores the line";
    } else if (dither && number.value && number.negative && *number.value != 0) {
        // The share is taken as a percentage, not stored as the surface numbers are.
        problem = "a negative share; the converter takes 0 and does not dither the texture";
    } else if (dither && number.value && *number.value > 100) {
        // Exactly 100 passes; 150 is reported as taken for 100.
        problem = "more than 100 percent; the converter takes 100";
    } else if (!number.value) {
        // The branches after this one dereference `number.value`, so the case without a number has
        // to be settled here. Key names are views with no promised terminating zero, hence the
        // "%.*s" with an explicit length.
        problem = format_text("no number after \"%.*s=\"; the converter ignores the line",
                              static_cast<int>(key.name.size()), key.name.data());
    } else if (number.out_of_range) {
        problem = format_text("the number does not fit in 32 bits; the converter stores %u",
                              *number.value);
    } else if (number.negative && *number.value != 0) {
        // A written "-0" is let through, as its value is still 0.
        problem = format_text("a negative number; the converter stores %u", *number.value);
    } else if (!is_comment_or_blank(number.rest)) {
        problem = format_text("the converter reads %u and ignores \"%.*s\"", *number.value,
                              static_cast<int>(number.rest.size()), number.rest.data());
    }
    if (!problem.empty()) {
        findings.push_back({FindingCode::ini_number, path, line.number,
                            format_text("\"%s\": %s", text, problem.c_str())});
    }
    // Kept apart from the chain above, since a value with a problem may still be applied. One line
    // can therefore give two findings, such as ignored text after the number and a bit that Quake
    // II lacks.
    if (number.value && settings.quake2 &&
        (key.key == TextureKey::flags || key.key == TextureKey::contents)) {
        check_quake2_bits(
            path, line.number, format_text("\"%s\"", text),
            key.key == TextureKey::flags ? SurfaceField::flags : SurfaceField::contents,
            *number.value, findings);
    }
}

// A next frame's name that the header cannot hold whole.
void check_name(const std::string& path, const IniLine& line, const KeyLine& key,
                std::vector<Finding>& findings) {
    const std::string name(read_ini_name(key.value));
    // The name is put through the converter's own shortening and compared with itself: if it comes
    // back unchanged, it fits. When it was cut, the length of the result is the limit that the
    // message quotes.
    if (const std::string stored = stored_texture_name(name); stored != name) {
        findings.push_back(
            {FindingCode::animation_name_too_long, path, line.number,
             format_text("\"%s\": the next frame's name has %d characters, more than the %d a "
                         "WAL header holds; the converter stores \"%s\", which names another "
                         "texture or none",
                         line.text.c_str(), static_cast<int>(name.size()),
                         static_cast<int>(stored.size()), stored.c_str())});
    }
}

void check_line(const std::string& path, const IniLine& line, const CheckSettings& settings,
                std::vector<Finding>& findings) {
    // A matched key is settled first, and the animation key goes its own way because its value is
    // a name, not a number.
    if (const auto key = match_key_line(line.text)) {
        if (key->key == TextureKey::animation) {
            return check_name(path, line, *key, findings);
        }
        return check_number(path, line, *key, settings, findings);
    }
    // Has to come before the key search: a comment starts with no letter, so it would find no key
    // and be reported as an unknown line.
    if (is_comment_or_blank(line.text)) {
        return;
    }
    // A near miss gets its own finding, which can name the exact spelling needed; what is left
    // falls through to the general one.
    if (const TextureKeyName* key = intended_key(line.text)) {
        const int length = static_cast<int>(key->name.size());
        findings.push_back({FindingCode::ini_ignored_line, path, line.number,
                            format_text("\"%s\" is ignored: the converter reads only lines that "
                                        "start with \"%.*s=\"",
                                        line.text.c_str(), length, key->name.data())});
        return;
    }
    findings.push_back({FindingCode::ini_unknown_line, path, line.number,
                        format_text("\"%s\" is ignored: the converter reads only %s lines",
                                    line.text.c_str(), key_names().c_str())});
}

}  // namespace

void check_ini(const std::string& folder, const std::string& ini_path, const IniFile& ini,
               const std::set<std::string>& applied, const FileThere& file_there,
               const CheckSettings& settings, std::vector<Finding>& findings) {
    std::map<std::string, uint32_t> first_lines;
    for (const IniSection& section : ini.sections) {
        // An empty header names no texture: it only closes the section before it.
        if (section.name.empty()) {
            continue;
        }
        const char* name = section.name.c_str();
        const auto [first, added] = first_lines.try_emplace(section.name, section.number);
        if (!added) {
            findings.push_back({FindingCode::ini_duplicate, ini_path, section.number,
                                format_text("[%s] appears again (first at line %u): the converter "
                                            "applies both, in file order; keep one",
                                            name, first->second)});
        }
        const std::string tga = section_tga_path(folder, section);
        // A section listed in `applied` has already reached a texture, so the file lookup is made
        // only for the others.
        if (applied.count(section.name) == 0 && !file_there(tga)) {
            findings.push_back(
                {FindingCode::ini_missing_tga, ini_path, section.number,
                 format_text("[%s] names no TGA (expected %s): its numbers reach no texture", name,
                             tga.c_str())});
        }
        // The lines are checked even when the section is a repeat or names no TGA, so their
        // mistakes show in the same report.
        for (const IniLine& line : section.lines) {
            check_line(ini_path, line, settings, findings);
        }
    }
}

}  // namespace walsmith
