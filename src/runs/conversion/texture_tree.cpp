// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/texture_tree.h"

#include <memory>
#include <unordered_map>

#include "common/folder_walk.h"
#include "common/memory_budget.h"
#include "common/message_sink.h"
#include "common/ordered_jobs.h"
#include "common/text_format.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"

namespace walsmith {

namespace {

// What one TGA (or PNG) of the walk came to: its messages and the counter it adds to.
struct TextureOutcome {
    std::string source_path;
    BufferSink messages;
    int32_t ConvertCounters::*counter = nullptr;
    bool ini_found = false;
    WriteFailures write_failures;
};

// A converted texture whose stored name an earlier one of the run already has is reported
// here, in walk order, so that the report does not depend on the number of workers.
void check_stored_name(TextureWalk& walk, const std::string& source_path) {
    const std::string name =
        stored_texture_name(derive_texture_name(source_path, walk.run.game.textures));
    const auto [earlier, first] = walk.stored_names.try_emplace(name, source_path);
    if (!first) {
        walk.run.sink.err(format_text("Warning: %s and %s are both stored as texture name '%s'\n",
                                      earlier->second.c_str(), source_path.c_str(), name.c_str()));
    }
}

void deliver(TextureWalk& walk, TextureOutcome& outcome) {
    outcome.messages.replay(walk.run.sink);
    if (outcome.counter == &ConvertCounters::converted) {
        check_stored_name(walk, outcome.source_path);
    }
    if (outcome.counter != nullptr) {
        ++(walk.counters.*outcome.counter);
    }
    walk.run.ini_found = walk.run.ini_found || outcome.ini_found;
    add_write_failures(walk.write_failures, outcome.write_failures);
}

TextureOutcome convert_one(SourceFormat format, const std::string& path, const std::string& wal,
                           const FolderIni& ini, const ConversionRun& shared,
                           MemoryBudget& budget) {
    TextureOutcome outcome;
    outcome.source_path = path;
    ConversionRun run{shared.settings,
                      shared.matcher,
                      outcome.messages,
                      shared.game,
                      false,
                      shared.perceptual,
                      {},
                      &budget,
                      shared.dither_plans};
    const bool converted = format == SourceFormat::png ? convert_png_file(path, wal, ini, run)
                                                       : convert_tga_file(path, wal, ini, run);
    outcome.counter = converted ? &ConvertCounters::converted : &ConvertCounters::failed;
    outcome.ini_found = run.ini_found;
    outcome.write_failures = std::move(run.write_failures);
    return outcome;
}

// The walk in progress: it decides in walk order and hands conversions to the jobs.
struct TextureVisitor {
    TextureWalk& walk;
    // What the textures being converted may hold at once, however many workers convert them.
    MemoryBudget& budget;
    OrderedJobs<TextureOutcome> jobs;
    // The last ticket that writes each WAL path: a later TGA of the same name waits for it,
    // so "-skipoverwrite" and the last writer come out as in a sequential walk.
    std::unordered_map<std::string, size_t> writers;
    // The textureinfo.ini of the folder being walked, read when its first TGA is met.
    std::unordered_map<std::string, std::shared_ptr<const FolderIni>> folder_inis;
    // With -png, for each folder being walked, the WALs its TGAs write, each with the first
    // TGA that writes it: a PNG that would write one of them is passed over.
    std::vector<std::map<std::string, std::string>> tga_wals;

    std::shared_ptr<const FolderIni> ini_of(const std::string& folder) {
        auto& ini = folder_inis[folder];
        if (!ini) {
            ini = std::make_shared<const FolderIni>(read_folder_ini(folder, walk.run.settings));
            // Once for the file, before the first texture that reads it.
            if (ini->ini && !ini->ini->leading.empty()) {
                TextureOutcome outcome;
                warn_of_leading_lines(*ini->ini, folder, outcome.messages);
                jobs.submit_done(std::move(outcome));
            }
        }
        return ini;
    }

    void folder_listed(const std::string&, const std::vector<WalkEntry>& entries) {
        if (!walk.run.settings.png) {
            return;
        }
        tga_wals.push_back(tga_wal_names(entries));
    }

    void folder_done(const std::string& folder) {
        folder_inis.erase(folder);
        if (walk.run.settings.png) {
            tga_wals.pop_back();
        }
    }

    void file(const WalkEntry& entry) {
        if (!entry.status) {
            return;
        }
        const ConversionRun& run = walk.run;
        SourceFormat format = SourceFormat::tga;
        if (run.settings.png && has_png_extension(entry.name)) {
            format = SourceFormat::png;
        } else if (!has_tga_extension(entry.name)) {
            return;
        }
        std::string wal = wal_path(entry.path);
        if (format == SourceFormat::png) {
            if (const auto tga = tga_wals.back().find(wal_path(entry.name));
                tga != tga_wals.back().end()) {
                TextureOutcome outcome;
                outcome.messages.err(format_text("Warning: %s and %s both make %s; converting %s\n",
                                                 entry.path.c_str(), tga->second.c_str(),
                                                 wal.c_str(), tga->second.c_str()));
                jobs.submit_done(std::move(outcome));
                return;
            }
        }
        if (const auto earlier = writers.find(wal); earlier != writers.end()) {
            jobs.wait_for(earlier->second);
        }
        if (run.settings.skip_overwrite && path_exists(wal)) {
            TextureOutcome outcome;
            outcome.messages.err(
                format_text("Skipping %s (WAL exists: %s)\n", entry.path.c_str(), wal.c_str()));
            outcome.counter = &ConvertCounters::skipped_existing;
            jobs.submit_done(std::move(outcome));
            return;
        }
        const size_t folder_end = entry.path.size() - entry.name.size() - 1;
        auto ini = ini_of(entry.path.substr(0, folder_end));
        const size_t ticket = jobs.submit(
            [format, path = entry.path, wal, ini = std::move(ini), &run, &budget = budget] {
                return convert_one(format, path, wal, *ini, run, budget);
            },
            entry.status->size);
        writers[std::move(wal)] = ticket;
    }
};

}  // namespace

void convert_tree(const std::string& folder, TextureWalk& walk) {
    MemoryBudget budget(run_memory_budget());
    TextureVisitor visitor{
        walk,
        budget,
        OrderedJobs<TextureOutcome>(walk.workers, size_t{walk.workers} * kResultsPerWorker,
                                    [&walk](TextureOutcome& outcome) { deliver(walk, outcome); }),
        {},
        {},
        {}};
    walk_tree(folder, visitor);
    visitor.jobs.finish();
}

}  // namespace walsmith
