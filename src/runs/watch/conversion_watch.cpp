// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/watch/conversion_watch.h"

#include "common/file_system.h"
#include "common/folder_walk.h"
#include "common/message_sink.h"
#include "common/run_date.h"
#include "common/stop_request.h"
#include "common/text_format.h"
#include "core/loading/ini_load.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_info.h"
#include "runs/conversion/conversion_run.h"
#include "runs/watch/ini_changes.h"

namespace walsmith {

namespace {

// Keeps converting textures after a full run, as files in the textures folder change. The tree is
// listed and its ini files are read before the run's walk; once the run is over, each batch of
// changes is sent to one of three handlers, for an ini, a written source or a removed one. A
// handler lists the changed folder anew and decides with the conversion rules, apart from the
// check for an existing WAL. Between changes the watch remembers which source holds each stored
// name and the last ini seen in each folder.
constexpr std::string_view kIniName = "textureinfo.ini";

// Windows finds the file in any letter case; elsewhere another case names a file no run
// reads, whose change then changes no section.
bool is_ini_name(std::string_view name) {
    // The sizes are compared first so that the comparison never runs past the end of kIniName.
    // Only the given name is lowered, as the constant is in lower case already.
    return name.size() == kIniName.size() &&
           std::equal(name.begin(), name.end(), kIniName.begin(),
                      [](char a, char b) { return ascii_lower(a) == b; });
}

// A watch without a stop source never stops by itself.
bool stopped(const ConversionWatch& watch) {
    return watch.stop != nullptr && watch.stop->requested();
}

// A folder's entries and what the decisions read of them, listed as the run's walk lists it.
struct ListedSources {
    std::vector<WalkEntry> entries;
    SourceFolder sources;
};

// Gives nothing when the folder cannot be listed, and the handlers then drop the change.
std::optional<ListedSources> list_sources(const ConversionWatch& watch, const std::string& folder) {
    auto entries = list_walk_entries(folder, "");
    if (!entries) {
        return std::nullopt;
    }
    // Must come before the return, which moves the entries away.
    SourceFolder sources = source_folder(folder, *entries, watch.rules);
    return ListedSources{std::move(*entries), std::move(sources)};
}

TextureDecision decide(const ConversionWatch& watch, const ListedSources& listed,
                       const WalkEntry& entry) {
    // A changed source converts whatever WAL it has: the rules never ask.
    return decide_texture(listed.sources, entry, watch.rules,
                          [](const std::string&) { return false; });
}

// A texture converted again keeps its stored name; another source under the same name is
// warned of, as the run warns of it.
void enter_converted(ConversionWatch& watch, const TextureDecision& decision,
                     const std::string& path) {
    // A path that already holds the name is done here. Only a name that is free or held by another
    // path goes on to be entered, and the latter can clash.
    const auto holder = watch.stored_names.find(decision.stored_name);
    if (holder != watch.stored_names.end() && holder->second == path) {
        return;
    }
    if (const auto clash = enter_stored_name(watch.stored_names, decision.stored_name, path)) {
        watch.run.sink.err(*clash);
    }
}

// What the run does with one file of the folder, as decided.
void take_up(ConversionWatch& watch, const TextureDecision& decision, const WalkEntry& entry,
             const FolderIni& ini) {
    // The decision keeps its messages to itself until a file is taken up, so going through a whole
    // folder of decisions prints nothing for the files passed over.
    if (decision.verdict != TextureVerdict::converts) {
        decision.messages.replay(watch.run.sink);
        return;
    }
    // The stored name is entered only after a successful conversion, so a failed one leaves the
    // names as they were.
    if (convert_source_file(*decision.kind, entry.path, decision.wal_path, ini, watch.run)) {
        enter_converted(watch, decision, entry.path);
    }
    // The failure was said at once; the run's closing count of them is long past.
    watch.run.write_failures = {};
}

void source_written(ConversionWatch& watch, const FileChange& change) {
    // The whole folder is listed for one file, because the decision also looks at the other
    // sources beside it.
    const auto listed = list_sources(watch, change.folder);
    if (!listed) {
        return;
    }
    for (const WalkEntry& entry : listed->entries) {
        // A file that has vanished since the change was seen matches no entry, and nothing
        // happens.
        if (entry.name == change.name) {
            const TextureDecision decision = decide(watch, *listed, entry);
            if (decision.verdict != TextureVerdict::not_source) {
                take_up(watch, decision, entry, read_folder_ini(change.folder, watch.run.settings));
            }
        }
    }
}

void source_removed(ConversionWatch& watch, const FileChange& change) {
    const std::string path = change.folder + "/" + change.name;
    // Worked out from the path alone, as there is no file left to look at.
    const std::string wal = wal_path(path);
    watch.run.sink.out(path_exists(wal) ? format_text("%s is gone; its WAL %s is left as it is\n",
                                                      path.c_str(), wal.c_str())
                                        : format_text("%s is gone\n", path.c_str()));
    // Released before another source is taken up; otherwise that source would be warned of as
    // clashing with a file that no longer exists.
    std::erase_if(watch.stored_names, [&](const auto& name) { return name.second == path; });
    // Another source of the same WAL now makes it, as a run would.
    const auto listed = list_sources(watch, change.folder);
    if (!listed) {
        return;
    }
    for (const WalkEntry& entry : listed->entries) {
        const TextureDecision decision = decide(watch, *listed, entry);
        // Of the files still there, only one that would make this very WAL is converted. The
        // others are unaffected by the removal.
        if (decision.verdict == TextureVerdict::converts && decision.wal_path == wal &&
            !stopped(watch)) {
            take_up(watch, decision, entry, read_folder_ini(change.folder, watch.run.settings));
        }
    }
}

void ini_changed(ConversionWatch& watch, const std::string& folder) {
    FolderIni ini = read_folder_ini(folder, watch.run.settings);
    // A folder seen for the first time gets an empty entry here, so its ini is compared with
    // nothing known.
    std::optional<IniFile>& known = watch.inis[folder];
    const std::set<std::string> changed = changed_sections(known, ini.ini);
    // Replaced only after the comparison, which needs the old contents. It is a copy, as `ini` is
    // still read by the conversions below.
    known = ini.ini;
    // When no section changed, as after saving the same contents again, the folder is not even
    // listed.
    const auto listed = changed.empty() ? std::nullopt : list_sources(watch, folder);
    if (!listed) {
        return;
    }
    bool warned = false;
    for (const WalkEntry& entry : listed->entries) {
        const TextureDecision decision = decide(watch, *listed, entry);
        // Only textures whose own section changed are taken up. After a stop request the remaining
        // entries are passed over.
        if (decision.verdict == TextureVerdict::not_source ||
            changed.count(decision.section) == 0 || stopped(watch)) {
            continue;
        }
        // As a run warns of them: once, before the first texture that reads the file.
        if (!warned && ini.ini && decision.verdict == TextureVerdict::converts) {
            warn_of_leading_lines(*ini.ini, folder, watch.run.sink);
            warned = true;
        }
        take_up(watch, decision, entry, ini);
    }
}

}  // namespace

// The returned function keeps its own copies of the arguments, so it can outlive this call.
// Scratch names are turned away first, whatever their extension.
WatchedName source_watched_names(const SourceRules& rules, bool inis, bool wals) {
    return [rules, inis, wals](std::string_view name) {
        if (is_scratch_name(name)) {
            return false;
        }
        const std::string file(name);
        return source_kind_of(file, rules.sources) != nullptr || (inis && is_ini_name(name)) ||
               (wals && has_extension(file, ".wal"));
    };
}

WatchedName conversion_watched_names(const ConversionSettings& settings,
                                     const std::string& textures_folder) {
    // WALs are not watched here, so the files that a conversion writes do not come back as
    // changes.
    return source_watched_names(source_rules(settings, textures_folder), !settings.skip_ini, false);
}

std::map<std::string, std::optional<IniFile>> read_watched_inis(
    const TreeWatch& watch, const ConversionSettings& settings) {
    std::map<std::string, std::optional<IniFile>> inis;
    // Goes by the files already listed by the watch rather than listing the tree again. A folder
    // without an ini gets no entry.
    for (const auto& [folder, files] : watch.state.known) {
        for (const auto& [name, file] : files) {
            if (is_ini_name(name)) {
                inis[folder] = read_folder_ini(folder, settings).ini;
            }
        }
    }
    return inis;
}

void convert_changes(ConversionWatch& watch, const std::vector<FileChange>& changes) {
    for (const FileChange& change : changes) {
        // Asked before each change, so a long batch ends at the next file instead of running to
        // its end.
        if (stopped(watch)) {
            break;
        }
        // Tested before the event, so that a deleted ini is compared with the last known one and
        // not reported as a lost source.
        if (is_ini_name(change.name)) {
            ini_changed(watch, change.folder);
        } else if (change.event == FileEvent::written) {
            source_written(watch, change);
        } else {
            source_removed(watch, change);
        }
    }
}

int run_conversion_watch(const ConversionSettings& settings, PaletteSource palette_source,
                         const JobCount& jobs, const std::string& rootpath,
                         const std::string& run_date, MessageSink& sink) {
    // Made before the run starts, so that a stop requested while it converts is seen as well. The
    // lambdas below refer to these locals, which last until run_conversion returns.
    const StopRequests stop;
    FlushingSink shown(sink);
    // Empty until the run has found the game folder and calls the first hook; the last hook relies
    // on that having happened.
    std::optional<TreeWatch> tree;
    std::map<std::string, std::optional<IniFile>> inis;
    const RunFollowUp follow_up{
        // Listed before the run's walk, so that a file saved while it walks is a change.
        [&](const GameFolder& game) {
            tree.emplace(
                start_tree_watch(game.textures, conversion_watched_names(settings, game.textures)));
            inis = read_watched_inis(*tree, settings);
        },
        [&] { return stop.requested(); },
        [&](ConversionRun& run, TextureWalk& walk, int) {
            // A stop during the run itself ends the process without entering the watch.
            if (stop.requested()) {
                return 0;
            }
            StampedSink stamped(shown, clock_stamp);
            stamped.out(
                format_text("Watching %s for changes; press Ctrl+C to stop\n", tree->root.c_str()));
            // A second run description that borrows the finished run's settings, matcher and plans
            // but prints to the stamped sink, so each line of the watch carries the time.
            ConversionRun one{run.settings,   run.matcher, stamped, run.game,        false,
                              run.perceptual, {},          nullptr, run.dither_plans};
            SourceRules rules = source_rules(settings, tree->root);
            // With this rule on, a source whose WAL exists would be skipped, and a saved change
            // would never reach its WAL.
            rules.skip_overwrite = false;
            // Starts from the names that the run's walk entered, so a clash with a texture
            // converted then is still noticed.
            ConversionWatch watch{one, walk.stored_names, rules, std::move(inis), &stop};
            watch_until_stopped(*tree, stop, [&](const std::vector<FileChange>& changes) {
                convert_changes(watch, changes);
            });
            stamped.out("Stopped watching\n");
            return 0;
        }};
    return run_conversion(settings, palette_source, jobs, rootpath, run_date, shown, follow_up);
}

}  // namespace walsmith
