// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/texture_tree.h"

#include <memory>
#include <unordered_map>

#include "common/folder_walk.h"
#include "common/memory_budget.h"
#include "common/message_sink.h"
#include "common/ordered_jobs.h"
#include "common/text_format.h"
#include "core/conversion/texture_decision.h"
#include "core/texture/texture_info.h"

namespace walsmith {

namespace {

// What one TGA (or PNG) of the walk came to: its messages and the counter it adds to.
struct TextureOutcome {
    std::string source_path;
    std::string stored_name;  // a converted texture's
    BufferSink messages;
    int32_t ConvertCounters::*counter = nullptr;
    bool ini_found = false;
    WriteFailures write_failures;
};

void deliver(TextureWalk& walk, TextureOutcome& outcome) {
    outcome.messages.replay(walk.run.sink);
    if (outcome.counter == &ConvertCounters::converted) {
        if (const auto clash =
                enter_stored_name(walk.stored_names, outcome.stored_name, outcome.source_path)) {
            walk.run.sink.err(*clash);
        }
    }
    if (outcome.counter != nullptr) {
        ++(walk.counters.*outcome.counter);
    }
    walk.run.ini_found = walk.run.ini_found || outcome.ini_found;
    add_write_failures(walk.write_failures, outcome.write_failures);
}

TextureOutcome convert_one(const TextureDecision& decision, const std::string& path,
                           const FolderIni& ini, const ConversionRun& shared,
                           MemoryBudget& budget) {
    TextureOutcome outcome;
    outcome.source_path = path;
    outcome.stored_name = decision.stored_name;
    ConversionRun run{shared.settings,
                      shared.matcher,
                      outcome.messages,
                      shared.game,
                      false,
                      shared.perceptual,
                      {},
                      &budget,
                      shared.dither_plans};
    const std::string& wal = decision.wal_path;
    const bool converted = convert_source_file(*decision.kind, path, wal, ini, run);
    outcome.counter = converted ? &ConvertCounters::converted : &ConvertCounters::failed;
    outcome.ini_found = run.ini_found;
    outcome.write_failures = std::move(run.write_failures);
    return outcome;
}

// A folder being walked: what its listing tells the decisions, and its textureinfo.ini once
// its first texture that converts is met.
struct WalkedFolder {
    SourceFolder sources;
    std::shared_ptr<const FolderIni> ini;
};

// The walk in progress: it decides in walk order and hands conversions to the jobs.
struct TextureVisitor {
    TextureWalk& walk;
    const SourceRules rules;
    // What the textures being converted may hold at once, however many workers convert them.
    MemoryBudget& budget;
    OrderedJobs<TextureOutcome> jobs;
    // The last ticket that writes each WAL path: a later TGA of the same name waits for it,
    // so "-skipoverwrite" and the last writer come out as in a sequential walk.
    std::unordered_map<std::string, size_t> writers;
    std::vector<WalkedFolder> folders;  // the folders being walked, innermost last

    void wait_for_writer(const std::string& wal) {
        if (const auto earlier = writers.find(wal); earlier != writers.end()) {
            jobs.wait_for(earlier->second);
        }
    }

    std::shared_ptr<const FolderIni> ini_of(WalkedFolder& folder) {
        if (!folder.ini) {
            folder.ini = std::make_shared<const FolderIni>(
                read_folder_ini(folder.sources.path, walk.run.settings));
            // Once for the file, before the first texture that reads it.
            if (folder.ini->ini && !folder.ini->ini->leading.empty()) {
                TextureOutcome outcome;
                warn_of_leading_lines(*folder.ini->ini, folder.sources.path, outcome.messages);
                jobs.submit_done(std::move(outcome));
            }
        }
        return folder.ini;
    }

    void folder_listed(const std::string& folder, const std::vector<WalkEntry>& entries) {
        folders.push_back({source_folder(folder, entries, rules), nullptr});
    }

    void folder_done(const std::string&) { folders.pop_back(); }

    bool stopped() const { return walk.stopped && walk.stopped(); }

    void file(const WalkEntry& entry) {
        TextureDecision decision =
            decide_texture(folders.back().sources, entry, rules, [this](const std::string& wal) {
                wait_for_writer(wal);
                return path_exists(wal);
            });
        switch (decision.verdict) {
            case TextureVerdict::not_source:
                return;
            case TextureVerdict::passed_over:
            case TextureVerdict::skipped_existing: {
                TextureOutcome outcome;
                outcome.messages = std::move(decision.messages);
                if (decision.verdict == TextureVerdict::skipped_existing) {
                    outcome.counter = &ConvertCounters::skipped_existing;
                }
                jobs.submit_done(std::move(outcome));
                return;
            }
            case TextureVerdict::converts:
                break;
        }
        wait_for_writer(decision.wal_path);
        auto ini = ini_of(folders.back());
        std::string wal = decision.wal_path;
        const size_t ticket = jobs.submit(
            [decision = std::move(decision), path = entry.path, ini = std::move(ini),
             &run = walk.run,
             &budget = budget] { return convert_one(decision, path, *ini, run, budget); },
            entry.status->size);
        writers[std::move(wal)] = ticket;
    }
};

}  // namespace

void convert_tree(const std::string& folder, TextureWalk& walk) {
    MemoryBudget budget(run_memory_budget());
    TextureVisitor visitor{
        walk,
        source_rules(walk.run.settings, folder),
        budget,
        OrderedJobs<TextureOutcome>(walk.workers, size_t{walk.workers} * kResultsPerWorker,
                                    [&walk](TextureOutcome& outcome) { deliver(walk, outcome); }),
        {},
        {}};
    walk_tree(folder, visitor);
    visitor.jobs.finish();
}

}  // namespace walsmith
