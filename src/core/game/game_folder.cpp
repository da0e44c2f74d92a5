// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/game/game_folder.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "common/file_system.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// A "textures" entry counts only as a folder: a file of that name is as good as none.
bool is_folder(const std::string& path) {
    const auto status = file_status(path);
    return status && status->is_folder;
}

// The textures folder is enough for either sign; the archive is looked at only when the sign
// allows it and that folder is missing.
bool has_sign(const std::string& folder, GameFolderSign sign) {
    if (is_folder(folder + "/textures")) {
        return true;
    }
    if (sign != GameFolderSign::textures_or_pak) {
        return false;
    }
    // The reverse of the rule for textures: a folder named pak0.pak does not count.
    const auto archive = file_status(folder + "/pak0.pak");
    return archive && !archive->is_folder;
}

}  // namespace

std::optional<std::string> settle_rootpath(const std::optional<std::string>& folder_argument,
                                           MessageSink& sink, GameFolderSign sign) {
    // A folder given as argument is final: when it lacks the sign the call fails rather than
    // falling back to the candidates below, so a mistyped path cannot lead to another game's
    // folder.
    if (folder_argument) {
        if (!has_sign(*folder_argument, sign)) {
            if (sign == GameFolderSign::textures) {
                sink.err(format_text("Error: could not find textures folder at %s/textures\n",
                                     folder_argument->c_str()));
            } else {
                sink.err(format_text("Error: could not find textures folder or pak0.pak in %s\n",
                                     folder_argument->c_str()));
            }
            return std::nullopt;
        }
        return *folder_argument;
    }
    // The first match wins, so main is taken when baseq2 is there as well; "." serves a run from
    // inside the game folder itself.
    for (const char* candidate : {"main", "baseq2", "."}) {
        if (has_sign(candidate, sign)) {
            return std::string(candidate);
        }
    }
    sink.err(
        "Error: could not find textures folder (main/textures or baseq2/textures).\n"
        "Run this tool from your Kingpin/Quake2 folder,\n"
        "or pass a path like \"kingpin\\main\" or \"quake2\\baseq2\".\n");
    return std::nullopt;
}

bool is_quake2_folder(const std::string& rootpath) {
    std::string name;
    try {
        // Made absolute so that "." gets a name: in /games/baseq2 it becomes "/games/baseq2/". The
        // work is on the text of the path, so a link is judged by its own name, not its target's.
        std::filesystem::path folder = std::filesystem::absolute(rootpath).lexically_normal();
        // A trailing separator leaves the file name empty; the parent path drops it and ends in
        // the real last folder.
        if (!folder.has_filename()) {
            folder = folder.parent_path();
        }
        name = folder.filename().generic_string();
    } catch (const std::exception&) {
        // A path the system's narrow text cannot hold has no ASCII name like "baseq2".
        return false;
    }
    constexpr std::string_view kQuake2 = "baseq2";
    // The sizes are compared first because std::equal takes only the start of the second range and
    // would read past it for a longer name.
    return name.size() == kQuake2.size() &&
           std::equal(name.begin(), name.end(), kQuake2.begin(),
                      [](char c, char expected) { return ascii_lower(c) == expected; });
}

GameFolder locate_game_folder(const std::string& rootpath) {
    // The reason for a failure is dropped; the empty path alone tells of it.
    int ignored = 0;
    return {rootpath + "/textures", real_path(rootpath, ignored).value_or("")};
}

}  // namespace walsmith
