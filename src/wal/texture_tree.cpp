#include "wal/texture_tree.h"

#include <cerrno>
#include <cstdio>
#include <unordered_map>

#include "cli/run_options.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/ordered_jobs.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "tga/tga_validate.h"
#include "wal/wal_texture.h"

namespace {

std::string replace_extension(std::string path, const std::string& extension) {
    const auto dot = path.rfind('.');
    if (dot != std::string::npos) {
        path.erase(dot);
    }
    return path + extension;
}

// What one TGA of the walk came to: its messages and the counter it adds to.
struct TextureOutcome {
    std::string tga_path;
    BufferSink messages;
    int32_t ConvertCounters::*counter = nullptr;
    bool ini_found = false;
};

// The walk in progress: it decides in walk order and hands conversions to the jobs.
struct TreeWalker {
    TextureWalk& walk;
    OrderedJobs<TextureOutcome> jobs;
    // The last ticket that writes each WAL path: a later TGA of the same name waits for it,
    // so "-skipoverwrite" and the last writer come out as in a sequential walk.
    std::unordered_map<std::string, size_t> writers;
};

// A converted texture whose stored name an earlier one of the run already has is reported
// here, in walk order, so that the report does not depend on the number of workers.
void check_stored_name(TextureWalk& walk, const std::string& tga_path) {
    const std::string name =
        stored_texture_name(derive_texture_name(tga_path, walk.run.game.textures));
    const auto [earlier, first] = walk.stored_names.try_emplace(name, tga_path);
    if (!first) {
        walk.run.sink.err(format_text("Warning: %s and %s are both stored as texture name '%s'\n",
                                      earlier->second.c_str(), tga_path.c_str(), name.c_str()));
    }
}

void deliver(TextureWalk& walk, TextureOutcome& outcome) {
    outcome.messages.replay(walk.run.sink);
    if (outcome.counter == &ConvertCounters::converted) {
        check_stored_name(walk, outcome.tga_path);
    }
    if (outcome.counter != nullptr) {
        ++(walk.counters.*outcome.counter);
    }
    walk.run.ini_found = walk.run.ini_found || outcome.ini_found;
}

TextureOutcome convert_one(const std::string& path, const std::string& wal,
                           const ConversionRun& shared) {
    TextureOutcome outcome;
    outcome.tga_path = path;
    ConversionRun run{shared.options, shared.matcher, outcome.messages, shared.game};
    const bool converted = validate_tga(path, run.sink) && convert_texture(path, wal, run);
    outcome.counter = converted ? &ConvertCounters::converted : &ConvertCounters::failed;
    outcome.ini_found = run.ini_found;
    return outcome;
}

void handle_tga(const std::string& path, uint64_t file_size, TreeWalker& walker) {
    const ConversionRun& run = walker.walk.run;
    const RunOptions& options = run.options;
    std::string wal = wal_path(path);
    if (const auto earlier = walker.writers.find(wal); earlier != walker.writers.end()) {
        walker.jobs.wait_for(earlier->second);
    }
    if (options.skipoverwrite && path_exists(wal)) {
        TextureOutcome outcome;
        outcome.messages.err(
            format_text("Skipping %s (WAL exists: %s)\n", path.c_str(), wal.c_str()));
        outcome.counter = &ConvertCounters::skipped_existing;
        walker.jobs.submit_done(std::move(outcome));
        return;
    }
    if (options.deleted_mode != 0) {
        TextureOutcome outcome;
        const std::string& real_game = run.game.real_path;
        bool refused = false;
        if (options.deleted_mode & kDeleteWal) {
            refused = !delete_sidecar(path, ".wal", "WAL", real_game, outcome.messages);
        }
        if (options.deleted_mode & kDeleteWalJson) {
            refused = !delete_sidecar(path, ".wal_json", "waljson", real_game, outcome.messages) ||
                      refused;
        }
        if (refused) {
            outcome.counter = &ConvertCounters::failed;
        }
        walker.jobs.submit_done(std::move(outcome));
        return;
    }
    const size_t ticket =
        walker.jobs.submit([path, wal, &run] { return convert_one(path, wal, run); }, file_size);
    walker.writers[std::move(wal)] = ticket;
}

void walk_tree(const std::string& folder, TreeWalker& walker) {
    visit_folder(folder, walker.walk.trail, [&](const FolderEntry& entry) {
        if (!entry.status) {
            return;
        }
        if (entry.status->is_folder) {
            walk_tree(entry.path, walker);
        } else if (has_tga_extension(entry.name)) {
            handle_tga(entry.path, entry.status->size, walker);
        }
    });
}

}  // namespace

std::string wal_path(const std::string& tga_path) {
    return replace_extension(tga_path, ".wal");
}

void convert_tree(const std::string& folder, TextureWalk& walk) {
    TreeWalker walker{
        walk,
        OrderedJobs<TextureOutcome>(walk.workers, size_t{walk.workers} * kResultsPerWorker,
                                    [&walk](TextureOutcome& outcome) { deliver(walk, outcome); }),
        {}};
    walk_tree(folder, walker);
    walker.jobs.finish();
}

bool delete_sidecar(const std::string& tga_path, const std::string& extension, const char* label,
                    const std::string& real_game, MessageSink& sink) {
    // A backslash is part of the file name where it is no separator, so it stays as it is.
    const std::string target = replace_extension(tga_path, extension);
    if (!lands_inside(target, real_game)) {
        if (!path_exists(target)) {
            return true;  // nothing there to delete
        }
        sink.err(outside_game_report(target, "deleted"));
        return false;
    }
    errno = 0;
    if (remove_file(target)) {
        sink.out(format_text("Deleted %s %s\n", label, target.c_str()));
    } else if (errno != ENOENT) {
        sink.err(format_text("Failed to delete %s: %s (%s)\n", label, target.c_str(),
                             system_error_text(errno).c_str()));
    }
    return true;
}
