#include "wal/texture_tree.h"

#include <algorithm>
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

void deliver(TextureWalk& walk, TextureOutcome& outcome) {
    outcome.messages.replay(walk.run.sink);
    if (outcome.counter != nullptr) {
        ++(walk.counters.*outcome.counter);
    }
    walk.run.ini_found = walk.run.ini_found || outcome.ini_found;
}

TextureOutcome convert_one(const std::string& path, const std::string& wal,
                           const ConversionRun& shared) {
    TextureOutcome outcome;
    ConversionRun run{shared.options, shared.matcher, outcome.messages};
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
        if (options.deleted_mode & kDeleteWal) {
            delete_sidecar(path, ".wal", "WAL", outcome.messages);
        }
        if (options.deleted_mode & kDeleteWalJson) {
            delete_sidecar(path, ".wal_json", "waljson", outcome.messages);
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

void delete_sidecar(const std::string& tga_path, const std::string& extension, const char* label,
                    MessageSink& sink) {
    std::string target = tga_path;
    std::replace(target.begin(), target.end(), '\\', '/');
    target = replace_extension(target, extension);
    errno = 0;
    if (remove_file(target)) {
        sink.out(format_text("Deleted %s %s\n", label, target.c_str()));
    } else if (errno != ENOENT) {
        sink.err(format_text("Failed to delete %s: %s (%s)\n", label, target.c_str(),
                             system_error_text(errno).c_str()));
    }
}
