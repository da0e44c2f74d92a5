// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/ini_findings.h"

#include <map>
#include <string_view>

#include "common/text_format.h"
#include "core/texture/ini_line_reading.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"

namespace walsmith {

namespace {

// The keys the converter reads, as "\"Flags=\", \"Value=\" and \"Contents=\"".
std::string key_names() {
    // The separator goes before each name: nothing before the first, " and " before the last, a
    // comma before the others. The list therefore follows kTextureKeys when a key is added.
    std::string names;
    const size_t count = std::size(kTextureKeys);
    for (size_t i = 0; i < count; ++i) {
        names.append(i == 0 ? "" : i + 1 == count ? " and " : ", ");
        names.append("\"").append(kTextureKeys[i].name).append("=\"");
    }
    return names;
}

// What the converter does with a number line it applies otherwise than written; empty when
// it reads it as written.
std::string number_problem(const IniLineReading& reading) {
    // `reading.key` must be set. check_line makes sure of it by coming here only for lines with a
    // key.
    const KeyLine& key = *reading.key;
    const IniNumber& number = reading.number;
    // Stands in as 0 when no value was read, so the messages below can print it without testing
    // again.
    const uint32_t read = number.value.value_or(0);
    switch (reading.fault) {
        case IniLineFault::not_a_scale:
            return "the converter takes only 1, 2, 4 or 8 and ignores the line";
        case IniLineFault::negative_share:
            // The share is taken as a percentage, not stored as the surface numbers are.
            return "a negative share; the converter takes 0 and does not dither the texture";
        case IniLineFault::share_above_100:
            return "more than 100 percent; the converter takes 100";
        case IniLineFault::no_number:
            // The key's name is a view and need not end in a null byte, so its length is passed
            // along with it. The precision of %.*s has to be an int, hence the cast.
            return format_text("no number after \"%.*s=\"; the converter ignores the line",
                               static_cast<int>(key.name.size()), key.name.data());
        case IniLineFault::out_of_range:
            return format_text("the number does not fit in 32 bits; the converter stores %u", read);
        case IniLineFault::negative:
            return format_text("a negative number; the converter stores %u", read);
        case IniLineFault::hexadecimal:
        case IniLineFault::text_after: {
            // For a hexadecimal line with value 0, rest "x10" and `written` 16 this gives: a
            // hexadecimal number; the converter reads 0 and ignores "x10" (write 16). Without
            // `written` the advice in brackets is left out.
            std::string problem = format_text(
                "%sthe converter reads %u and ignores \"%.*s\"",
                reading.fault == IniLineFault::hexadecimal ? "a hexadecimal number; " : "", read,
                static_cast<int>(number.rest.size()), number.rest.data());
            return reading.written ? problem + format_text(" (write %u)", *reading.written)
                                   : problem;
        }
        // These faults say nothing about a number, so they leave the switch and return the empty
        // string, which check_number takes as no finding. check_line and check_leading_line report
        // the last three of them.
        case IniLineFault::none:
        case IniLineFault::unknown:
        case IniLineFault::key_spelling:
        case IniLineFault::before_section:
            break;
    }
    return {};
}

// A number line the converter applies: what it reads, against what was written.
void check_number(const std::string& path, const IniLine& line, const IniLineReading& reading,
                  const CheckSettings& settings, std::vector<Finding>& findings) {
    const char* text = line.text.c_str();
    if (const std::string problem = number_problem(reading); !problem.empty()) {
        findings.push_back({FindingCode::ini_number, path, line.number,
                            format_text("\"%s\": %s", text, problem.c_str())});
    }
    const TextureKey key = reading.key->key;
    // Independent of the finding above, so one line can get both. The bits tested are those of the
    // number as the converter reads it, not as it was written, and a line without a value has none
    // to test.
    if (reading.number.value && settings.quake2 &&
        (key == TextureKey::flags || key == TextureKey::contents)) {
        check_quake2_bits(path, line.number, format_text("\"%s\"", text),
                          key == TextureKey::flags ? SurfaceField::flags : SurfaceField::contents,
                          *reading.number.value, findings);
    }
}

// A next frame's name that the header cannot hold whole.
void check_name(const std::string& path, const IniLine& line, const KeyLine& key,
                std::vector<Finding>& findings) {
    const std::string name(read_ini_name(key.value));
    // Compares the name with the form the header would store, so the length limit stays in
    // stored_texture_name alone. The message gives the stored name's length as that limit, which
    // is right as long as that function does nothing but cut.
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

// A recognised key decides the path: the animation key has a name for its value and goes to
// check_name, the others go to check_number. Without a key, the fault tells a misspelt key, which
// is an error, from unknown text, which is a warning. A line with neither a key nor one of these
// two faults gets no finding.
void check_line(const std::string& path, const IniLine& line, const CheckSettings& settings,
                std::vector<Finding>& findings) {
    const IniLineReading reading = read_section_line(line.text);
    if (reading.key) {
        if (reading.key->key == TextureKey::animation) {
            return check_name(path, line, *reading.key, findings);
        }
        return check_number(path, line, reading, settings, findings);
    }
    if (reading.fault == IniLineFault::key_spelling) {
        // `meant` is the key the line was probably meant for. It is dereferenced without a test,
        // so a reading with the fault key_spelling has to carry it.
        const int length = static_cast<int>(reading.meant->name.size());
        findings.push_back({FindingCode::ini_ignored_line, path, line.number,
                            format_text("\"%s\" is ignored: the converter reads only lines that "
                                        "start with \"%.*s=\"",
                                        line.text.c_str(), length, reading.meant->name.data())});
    } else if (reading.fault == IniLineFault::unknown) {
        findings.push_back({FindingCode::ini_unknown_line, path, line.number,
                            format_text("\"%s\" is ignored: the converter reads only %s lines",
                                        line.text.c_str(), key_names().c_str())});
    }
}

// A key line before the first section, which no texture gets; other text there is left be.
void check_leading_line(const std::string& path, const IniLine& line,
                        std::vector<Finding>& findings) {
    // Reads the line by the rules for text outside a section, where a key is a fault in itself.
    // Its value is not checked, as it reaches no texture.
    if (read_leading_line(line.text).fault == IniLineFault::before_section) {
        findings.push_back({FindingCode::ini_ignored_line, path, line.number,
                            format_text("\"%s\" is ignored: it comes before any section, and "
                                        "the converter reads keys only inside one",
                                        line.text.c_str())});
    }
}

}  // namespace

void check_ini(const std::string& folder, const std::string& ini_path, const IniFile& ini,
               const std::set<std::string>& applied, const FileThere& file_there,
               const CheckSettings& settings, std::vector<Finding>& findings) {
    // Leading lines come first and sections follow in file order, so the findings are added in the
    // order in which the file is read.
    for (const IniLine& line : ini.leading) {
        check_leading_line(ini_path, line, findings);
    }
    std::map<std::string, uint32_t> first_lines;
    for (const IniSection& section : ini.sections) {
        // An empty header names no texture: it only closes the section before it.
        if (section.name.empty()) {
            // The lines under an empty header are passed over as well, so they get no findings of
            // their own.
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
        // `applied` is asked first, and `file_there` is called only for a section that is not in
        // it. A repeated section without a TGA gets this finding at each of its headers.
        if (applied.count(section.name) == 0 && !file_there(tga)) {
            findings.push_back(
                {FindingCode::ini_missing_tga, ini_path, section.number,
                 format_text("[%s] names no TGA (expected %s): its numbers reach no texture", name,
                             tga.c_str())});
        }
        // Runs for repeated sections too, because the converter applies those as well, and for
        // sections without a TGA, so that their faults show up in the same run.
        for (const IniLine& line : section.lines) {
            check_line(ini_path, line, settings, findings);
        }
    }
}

}  // namespace walsmith
