// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/watch/preview_watch.h"

#include <functional>
#include <map>
#include <optional>

#include "common/message_sink.h"
#include "common/run_date.h"
#include "common/stop_request.h"
#include "common/text_format.h"
#include "runs/preview/preview_page.h"
#include "runs/preview/preview_tree.h"
#include "runs/watch/conversion_watch.h"
#include "runs/watch/tree_watch.h"

namespace walsmith {

namespace {

// Which rows a page has, as one number: a page that shows another layout loads itself again.
int layout_of(const std::vector<PreviewRow>& rows) {
    std::string names;
    for (const PreviewRow& row : rows) {
        names += row.name + '\n';
    }
    // The mask keeps the low 31 bits, so the number is never negative as an int.
    return static_cast<int>(std::hash<std::string>{}(names)&0x7fffffff);
}

// Compares by position, since a row's number is its place: the same names in another order are
// another layout.
bool same_names(const std::vector<const FoundTexture*>& found,
                const std::vector<PreviewRow>& rows) {
    if (found.size() != rows.size()) {
        return false;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (preview_row_name(*found[i]) != rows[i].name) {
            return false;
        }
    }
    return true;
}

// What the watch keeps between changes.
struct PreviewWatch {
    const PreviewSettings& settings;
    const PreviewPage& page;
    // The caller's rows, changed in place, so each writing of the page renders the latest state of
    // them all.
    PreviewRows& rows;
    MessageSink& sink;
    std::string textures;
    int version = 0;
    int layout = 0;
    std::map<int, WatchedRow> rewritten;  // by row number: the rows changed since the layout
};

std::string script_path(const PreviewWatch& watch) {
    return watch.settings.output_folder + "/" + kWatchScriptName;
}

// The page and the script at the watch's version: the page for a browser that loads it again,
// the script for one that has it open.
bool write_watched(const PreviewWatch& watch) {
    // Every row rewritten since the layout began goes into the script, not just the latest batch,
    // so a page that missed a version still finds its rows.
    std::vector<WatchedRow> rows;
    for (const auto& [number, row] : watch.rewritten) {
        rows.push_back(row);
    }
    const std::string summary = render_summary(watch.rows.rows, watch.page.kind, watch.page.modes);
    const std::string page = render_page(watch.settings.game_folder, watch.rows.rows,
                                         watch.rows.html, watch.page.kind, watch.page.modes);
    // The page goes first, and the script is not written when that fails: it must not announce a
    // layout the page on disk lacks.
    return write_page(watch.page.path, watched_page(page, watch.version, watch.layout),
                      watch.sink) &&
           write_page(script_path(watch), watch_script(watch.version, watch.layout, summary, rows),
                      watch.sink);
}

void preview_changes(PreviewWatch& watch, const std::vector<FileChange>& changes) {
    std::vector<std::string> paths;
    for (const FileChange& change : changes) {
        paths.push_back(change.folder + "/" + change.name);
    }
    // The tree is surveyed afresh to learn whether rows came or went; `found` holds pointers, so
    // the survey is kept alive beside it until the rows are done.
    const TextureSurvey survey = survey_textures(watch.textures, watch.settings.checks.sources);
    const std::vector<const FoundTexture*> found = survey_rows(survey);
    // Raised once for each batch, before either path below, so that what is written carries a new
    // number. A tree preview that fails uses up a number without writing it.
    ++watch.version;
    if (!same_names(found, watch.rows.rows)) {
        // A texture came or went: every number after it moves.
        auto again = preview_tree(watch.textures, watch.settings, 1, false, watch.sink);
        // The old rows and layout stay, so the next change finds the names still different and
        // tries the whole tree again.
        if (!again) {
            return;
        }
        watch.rows = std::move(*again);
        watch.layout = layout_of(watch.rows.rows);
        // These are keyed by the old layout's numbers, which now belong to other rows.
        watch.rewritten.clear();
        watch.sink.out(format_text("Wrote %s: %d textures\n", watch.page.path.c_str(),
                                   static_cast<int>(watch.rows.rows.size())));
        write_watched(watch);
        return;
    }
    MemoryBudget budget(run_memory_budget());
    for (const int number : rows_with_files(found, paths)) {
        TexturePreview preview = preview_row_again(found, number, watch.settings, budget);
        preview.messages.replay(watch.sink);
        // Row numbers start at 1, the vectors at 0: row 5 is at index 4.
        const auto index = static_cast<size_t>(number) - 1;
        watch.sink.out(format_text("Rewrote row %d: %s\n", number, preview.row.name.c_str()));
        // The script's entry copies the HTML and must come before the moves below, which empty
        // `preview`. A row changed again replaces its earlier entry and takes the new version.
        watch.rewritten[number] = {number, watch.version, preview.html};
        watch.rows.rows[index] = std::move(preview.row);
        watch.rows.html[index] = std::move(preview.html);
    }
    write_watched(watch);
}

}  // namespace

int run_preview_watch(const PreviewRunSettings& settings, const std::string& rootpath,
                      MessageSink& sink) {
    // Made before the preview starts, and outlives the callbacks below, which hold it and the
    // other locals by reference.
    const StopRequests stop;
    FlushingSink shown(sink);
    std::optional<TreeWatch> tree;
    PreviewFollowUp follow_up;
    // Listed before the tree is previewed, so that a file saved meanwhile is a change.
    follow_up.before_walk = [&](const std::string& textures) {
        const SourceRules rules{textures, settings.sources, false};
        // Leaves textureinfo.ini out but takes WALs, since a rewritten WAL changes its row too.
        // `follow_up.after` reads `tree`, so this must have run first.
        tree.emplace(start_tree_watch(textures, source_watched_names(rules, false, true)));
    };
    follow_up.own_files = {kWatchScriptName};
    follow_up.after = [&](const PreviewSettings& preview, const PreviewPage& page,
                          PreviewRows& rows, int status) {
        // The page again, now with the script that follows the changes.
        PreviewWatch watch{preview, page, rows, shown, tree->root, 0, layout_of(rows.rows), {}};
        if (!write_watched(watch)) {
            return kFilesNotWritten;
        }
        // A stop asked for during the preview ends here, with the page written and the preview's
        // own status given.
        if (stop.requested()) {
            return status;
        }
        StampedSink stamped(shown, clock_stamp);
        // The same rows and layout, again from version 0, but with messages that are time-stamped
        // from here on.
        PreviewWatch following{preview, page, rows, stamped, tree->root, 0, watch.layout, {}};
        stamped.out(
            format_text("Watching %s for changes; press Ctrl+C to stop\n", tree->root.c_str()));
        watch_until_stopped(*tree, stop, [&](const std::vector<FileChange>& changes) {
            preview_changes(following, changes);
        });
        stamped.out("Stopped watching\n");
        // Reached once a stop is requested; it replaces the preview's status, whatever that was.
        return 0;
    };
    return run_preview(settings, rootpath, shown, follow_up);
}

}  // namespace walsmith
