// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/export/texture_sources.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "common/file_system.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/texture/texture_files.h"

namespace walsmith {

namespace {

// Gathers the WAL textures of a game folder into one map keyed by the TGA each would give, so that
// sources of the same output meet at one key. Loose files are entered first, then the archives in
// number order; an archive entry may replace one from an earlier archive but not a loose file. An
// archive texture refers to its archive by position in the list of opened archives, so that list
// must keep its order. Refused archives and entry names are reported and counted, and the search
// goes on with the rest.
constexpr std::string_view kTexturesFolder = "textures/";

// The N of "pak<N>.pak"; nothing for any other name.
std::optional<uint32_t> pak_number(const std::string& name) {
    constexpr size_t kMaxDigits = 9;
    // "pak0.pak", the shortest match, has 8 characters. The test comes first because the indexing
    // and the subtraction of 7 below rely on it.
    if (name.size() < 8 || !has_extension(name, ".pak")) {
        return std::nullopt;
    }
    for (size_t i = 0; i < 3; ++i) {
        // Setting bit 0x20 turns an upper-case ASCII letter into its lower-case form: 'P' is 0x50
        // and becomes 0x70.
        if ((name[i] | 0x20) != "pak"[i]) {
            return std::nullopt;
        }
    }
    // The 7 characters taken off are "pak" and ".pak": "pak12.pak" has 9, which leaves the 2
    // digits "12".
    const std::string digits = name.substr(3, name.size() - 7);
    const bool all_digits =
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Nine digits give at most 999999999, which fits uint32_t and keeps std::stoul from throwing.
    // "pak0.pak" passes, as a single 0 is no leading zero, while "pak01.pak" does not.
    if (!all_digits || digits.size() > kMaxDigits || (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(std::stoul(digits));
}

std::string pak_fault_text(const PakOpening& opening) {
    switch (opening.fault) {
        case PakFault::cannot_open:
            return "cannot open: " + system_error_text(opening.error_number);
        case PakFault::unknown_size:
            return "cannot tell its size";
        case PakFault::short_header:
            return "shorter than a PAK header";
        case PakFault::not_pak:
            return "not a PAK file (it does not start with PACK)";
        case PakFault::negative_directory:
            return "the directory has a negative offset or length";
        case PakFault::directory_past_end:
            return "the directory lies past the end of the file";
        // These leave the switch for the general text below it, which also serves a value outside
        // the listed cases.
        case PakFault::unreadable_directory:
        case PakFault::none:
            break;
    }
    return "the directory cannot be read";
}

// Two loose files that give the same TGA (wall.wal and wall.WAL): the first name in byte
// order is taken, whatever order the folder lists them in.
void add_loose(const std::string& name, const std::string& path, GameTextures& found,
               MessageSink& sink) {
    TextureSource source{name, path, 0, {}};
    // The source is copied into the map, not moved, because the clash handling below still needs
    // it.
    const auto [place, added] = found.textures.try_emplace(tga_name(name), source);
    if (added) {
        return;
    }
    TextureSource& kept = place->second;
    // The swap goes through a reference into the map, so the winner is stored in place and the
    // loser is left in source for the message. "wall.WAL" beats "wall.wal", since 'W' sorts before
    // 'w'.
    if (source.name < kept.name) {
        std::swap(source, kept);
    }
    sink.err(format_text("Skipping %s: %s gives the same TGA\n", source.name.c_str(),
                         kept.name.c_str()));
}

struct LooseWals {
    GameTextures& found;
    MessageSink& sink;

    void file(const WalkEntry& entry) {
        // The status is optional and is tested before it is read; an entry without one is passed
        // over without a message.
        if (entry.status && !entry.status->is_folder && has_wal_extension(entry.name)) {
            add_loose(std::string(kTexturesFolder) + entry.relative, entry.path, found, sink);
        }
    }
};

void add_pak_entries(size_t pak_index, GameTextures& found, MessageSink& sink) {
    const SourcePak& source = found.paks[pak_index];
    // Within one archive the first entry of a name hides the later ones.
    std::set<std::string> seen;
    for (const PakEntry& entry : source.pak.entries) {
        // This filter comes before the name check, so an odd name outside textures/ or without the
        // WAL extension is neither reported nor counted as damaged.
        if (!entry.name.starts_with(kTexturesFolder) || !has_wal_extension(entry.name)) {
            continue;
        }
        if (!safe_entry_name(entry.name)) {
            sink.err(format_text("Skipping %s:%s: the name has an empty, \".\" or \"..\" part\n",
                                 source.name.c_str(), entry.name.c_str()));
            ++found.damaged;
            continue;
        }
        std::string tga = tga_name(entry.name);
        // Without this test a second entry would replace the first, because the slot below gives
        // way to anything that is not a loose file.
        if (!seen.insert(tga).second) {
            continue;
        }
        // Looking up a new key makes an empty slot, known by its empty name. A filled slot with an
        // empty loose_path came from an earlier archive, so an entry of pak1.pak replaces that of
        // pak0.pak.
        auto& slot = found.textures[tga];
        if (slot.name.empty() || slot.loose_path.empty()) {
            slot = TextureSource{entry.name, "", pak_index, entry};
        }
    }
}

}  // namespace

std::vector<std::string> pak_names(const std::vector<std::string>& listing) {
    std::vector<std::pair<uint32_t, std::string>> numbered;
    for (const std::string& name : listing) {
        if (const auto number = pak_number(name)) {
            numbered.emplace_back(*number, name);
        }
    }
    // Pairs sort by number first, so pak2.pak comes before pak10.pak, which plain text order would
    // reverse. Names with the same number follow in byte order.
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> names;
    for (auto& [number, name] : numbered) {
        names.push_back(std::move(name));
    }
    return names;
}

bool safe_entry_name(const std::string& name) {
    size_t start = 0;
    while (true) {
        const size_t end = name.find_first_of("/\\", start);
        // With no further separator the length is npos, which takes the rest of the name.
        // "textures//a.wal" yields "textures" and then an empty part, and a name ending in a slash
        // yields an empty last part; both are refused.
        const std::string_view part =
            std::string_view(name).substr(start, end == std::string::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

GameTextures find_game_textures(const std::string& rootpath, MessageSink& sink) {
    GameTextures found;
    LooseWals loose{found, sink};
    // Loose files must go in before any archive: add_loose treats whatever already holds its key
    // as another loose file and compares names with it.
    walk_tree(rootpath + "/textures", loose);

    // A game folder that cannot be listed counts as one without archives.
    for (const std::string& name :
         pak_names(list_folder(rootpath).value_or(std::vector<std::string>{}))) {
        const std::string path = rootpath + "/" + name;
        // A folder with an archive's name, or a name whose status cannot be had, is passed over
        // without a message or a count.
        if (const auto status = file_status(path); !status || status->is_folder) {
            continue;
        }
        PakOpening opening = open_pak(path);
        if (!opening.pak) {
            sink.err(
                format_text("Skipping %s: %s\n", name.c_str(), pak_fault_text(opening).c_str()));
            ++found.damaged;
            continue;
        }
        // The archive is appended before its entries are added, because they store its position
        // and add_pak_entries reads it from the list.
        found.paks.push_back({name, std::move(*opening.pak)});
        add_pak_entries(found.paks.size() - 1, found, sink);
    }
    return found;
}

}  // namespace walsmith
