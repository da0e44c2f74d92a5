// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/texture_ini.h"

#include <algorithm>
#include <map>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/texture/texture_name.h"
#include "formats/ini/ini_file.h"

namespace walsmith {

namespace {

// The numbers most members have; of equal shares, those met first.
TextureInfo most_common_numbers(const std::vector<IniTexture>& textures,
                                const std::vector<size_t>& members) {
    // The members must not be empty. group_ini_textures keeps to this by giving each group an
    // index as soon as it is made.
    size_t best = members.front();
    size_t best_count = 0;
    for (const size_t candidate : members) {
        const auto count =
            static_cast<size_t>(std::count_if(members.begin(), members.end(), [&](size_t other) {
                return same_numbers(textures[other].info, textures[candidate].info);
            }));
        // A candidate counts itself, so the first one always scores at least 1. The strict
        // comparison keeps the earlier of equals: for numbers A, B, B, A both score 2 and A stays.
        if (count > best_count) {
            best = candidate;
            best_count = count;
        }
    }
    return textures[best].info;
}

}  // namespace

bool fits_ini_section(const std::string& name) {
    // The name goes through parse_ini itself rather than a second set of rules here, so the check
    // cannot drift from what the parser accepts.
    const std::string header = "[" + name + "]\n";
    const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(header.data()), header.size()});
    return !name.empty() && ini.sections.size() == 1 && ini.sections[0].name == name;
}

bool fits_ini_name(const std::string& name) {
    const std::string line = "[t]\nAnimation=" + name + "\n";
    TextureInfo info;
    // Messages about the trial lookup end in this buffer and are not shown to the user.
    BufferSink unprinted;
    const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
    lookup_texture_info(ini, "", "t", info, unprinted);
    // Two tests are needed: the ini must give the name back unchanged, and storing it as a texture
    // name must not alter it either.
    return !name.empty() && info.animation == name && stored_texture_name(name) == name;
}

std::vector<IniGroup> group_ini_textures(const std::vector<IniTexture>& textures) {
    std::vector<IniGroup> groups;
    std::map<std::string, size_t> by_section;
    for (size_t i = 0; i < textures.size(); ++i) {
        const std::string& section = textures[i].section;
        if (!fits_ini_section(section)) {
            continue;
        }
        // The map holds positions in groups, which stay right when push_back moves the elements.
        // groups.size() is read before the push, so it is the new group's position.
        const auto [place, added] = by_section.try_emplace(section, groups.size());
        if (added) {
            groups.push_back({section, {}, {}, false});
        }
        groups[place->second].members.push_back(i);
    }
    // A second pass, because the most common numbers are known only once a group has all its
    // members.
    for (IniGroup& group : groups) {
        group.info = most_common_numbers(textures, group.members);
        group.numbers_differ =
            std::any_of(group.members.begin(), group.members.end(),
                        [&](size_t i) { return !same_numbers(textures[i].info, group.info); });
    }
    return groups;
}

std::string texture_ini_text(const std::vector<IniGroup>& groups) {
    std::string text;
    for (const IniGroup& group : groups) {
        // With members of flags 0, 0 and 4 the common numbers are all 0, yet the section is
        // written, with "Flags=0", because the members differ.
        if (!has_surface_numbers(group.info) && !group.numbers_differ) {
            continue;
        }
        if (!text.empty()) {
            text += "\n";
        }
        text += format_text("[%s]\nFlags=%u\nContents=%u\nValue=%u\n", group.section.c_str(),
                            group.info.flags, group.info.contents, group.info.value);
        if (!group.info.animation.empty()) {
            text += "Animation=" + group.info.animation + "\n";
        }
    }
    return text;
}

}  // namespace walsmith
