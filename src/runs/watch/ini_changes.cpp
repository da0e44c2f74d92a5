// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/watch/ini_changes.h"

#include <map>
#include <vector>

namespace walsmith {

namespace {

// Each name's lines as a texture looked up by it reads them. An empty header names no texture.
std::map<std::string, std::vector<std::string>> lines_by_name(const std::optional<IniFile>& ini) {
    std::map<std::string, std::vector<std::string>> named;
    // No file gives an empty map, so every named section of the other reading counts as changed.
    if (!ini) {
        return named;
    }
    for (const IniSection& section : ini->sections) {
        if (section.name.empty()) {
            continue;
        }
        // The entry is made even for a section without lines, so that its coming or going shows;
        // sections of one name add to one list.
        auto& lines = named[section.name];
        for (const IniLine& line : section.lines) {
            lines.push_back(line.text);
        }
    }
    return named;
}

}  // namespace

std::set<std::string> changed_sections(const std::optional<IniFile>& before,
                                       const std::optional<IniFile>& after) {
    const auto old_lines = lines_by_name(before);
    const auto new_lines = lines_by_name(after);
    std::set<std::string> changed;
    // This pass finds names that went or whose lines differ, the next one names that are new. With
    // A=1, B=2 before and B=2, A=3 after, just A is changed.
    for (const auto& [name, lines] : old_lines) {
        const auto now = new_lines.find(name);
        if (now == new_lines.end() || now->second != lines) {
            changed.insert(name);
        }
    }
    for (const auto& [name, lines] : new_lines) {
        if (old_lines.count(name) == 0) {
            changed.insert(name);
        }
    }
    return changed;
}

}  // namespace walsmith
