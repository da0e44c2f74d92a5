// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/deleted/deleted_run.h"

#include <algorithm>
#include <cerrno>

#include "common/file_system.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/conversion/texture_decision.h"
#include "core/texture/texture_files.h"
#include "runs/conversion/conversion_run.h"
#include "runs/conversion/convert_texture.h"
#include "runs/conversion/texture_tree.h"

namespace walsmith {

namespace {

struct DeleteVisitor {
    const DeleteTargets& targets;
    const SourceRules rules;
    const std::string& real_game;
    MessageSink& sink;
    ConvertCounters counters;

    // Every source's outputs go, a PNG's too when a TGA of its folder wins its WAL.
    void file(const WalkEntry& entry) {
        if (source_kind(entry, rules) == nullptr) {
            return;
        }
        bool refused = false;
        if (targets.wal) {
            refused = !delete_sidecar(entry.path, ".wal", "WAL", real_game, sink);
        }
        if (targets.wal_json) {
            refused =
                !delete_sidecar(entry.path, ".wal_json", "waljson", real_game, sink) || refused;
        }
        if (refused) {
            ++counters.failed;
        }
    }
};

}  // namespace

int run_deleted(const DeleteTargets& targets, const std::string& rootpath,
                const std::string& run_date, MessageSink& sink) {
    const GameFolder game = locate_game_folder(rootpath);
    DeleteVisitor visitor{
        targets, {game.textures, targets.sources, false}, game.real_path, sink, {}};
    if (textures_folder_present(rootpath, sink)) {
        walk_tree(game.textures, visitor);
    }
    print_conversion_counts(visitor.counters, sink);
    print_run_footer(rootpath, run_date, sink);
    return 0;
}

bool delete_sidecar(const std::string& tga_path, const std::string& extension, const char* label,
                    const std::string& real_game, MessageSink& sink) {
    // A backslash is part of the file name where it is no separator, so it stays as it is;
    // where it is one (Windows), the target is named with "/" like every other separator.
    std::string target = replace_extension(tga_path, extension);
    if (kPathSeparators.find('\\') != std::string_view::npos) {
        std::replace(target.begin(), target.end(), '\\', '/');
    }
    if (!lands_inside(target, real_game)) {
        if (!path_exists(target)) {
            return true;  // nothing there to delete
        }
        sink.err(outside_game_report(target, "deleted"));
        return false;
    }
    // Cleared so that a value left by an earlier call is not taken for the cause of this failure.
    errno = 0;
    if (remove_file(target)) {
        sink.out(format_text("Deleted %s %s\n", label, target.c_str()));
    } else if (errno != ENOENT) {
        sink.err(format_text("Failed to delete %s: %s (%s)\n", label, target.c_str(),
                             system_error_text(errno).c_str()));
    }
    // A delete that failed was reported above but still gives true, so the caller counts refusals
    // only.
    return true;
}

}  // namespace walsmith
