// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_tree.h"

#include <algorithm>
#include <variant>

#include "common/file_system.h"
#include "common/message_sink.h"
#include "common/ordered_jobs.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/findings/name_findings.h"
#include "core/game/output_folder.h"

namespace walsmith {

namespace {

// Turns a textures tree into preview rows. The tree is surveyed, the picture folders are made, and
// one job per texture is queued, weighted by its file sizes, whose results one callback gathers in
// walk order. Name findings depend on the names seen earlier, so they are made while queueing and
// not inside the jobs. The later functions serve a single row made again: they list a survey's
// textures in the same order, find the rows that given paths touch, and replay the earlier names
// before previewing.
uint64_t file_weight(const FoundTexture& texture) {
    return (texture.source ? texture.source->status.size : 0) +
           (texture.wal ? texture.wal->status.size : 0);
}

// The folders the rows' pictures go into, each checked to lie in the output folder (and not
// to lead out of it through a link put there).
bool make_picture_folders(const std::string& output, int rows, MessageSink& sink) {
    int error_number = 0;
    const auto real_output = real_path(output, error_number);
    // Pictures go into folders by row number modulo kPictureFolders, so these numbers reach every
    // folder the rows use: with 3 rows at most 3 folders are made, and with none, none.
    for (int number = 1; number <= std::min(kPictureFolders, rows); ++number) {
        const std::string folder = output + "/" + picture_folder(number);
        if (!create_output_folder(folder, sink)) {
            return false;
        }
        // An output folder whose real path cannot be had is refused with the same message, as
        // there is then nothing to compare with.
        if (!real_output || !lands_inside(folder + "/picture.png", *real_output)) {
            sink.err(
                format_text("Error: %s leads out of the output folder %s; choose another "
                            "with -o DIR.\n",
                            folder.c_str(), output.c_str()));
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<PreviewRows> preview_tree(const std::string& textures,
                                        const PreviewSettings& settings, unsigned workers,
                                        bool progress, MessageSink& sink) {
    PreviewRows done;
    // Row and HTML are added together, so that rows[i] and html[i] belong to one texture. Its
    // messages follow its progress line.
    const auto deliver = [&](TexturePreview& preview) {
        if (progress) {
            sink.err(format_text("Preview %d: %s\n", preview.row.number, preview.row.name.c_str()));
        }
        preview.messages.replay(sink);
        done.rows.push_back(std::move(preview.row));
        done.html.push_back(std::move(preview.html));
        done.written.insert(done.written.end(), preview.written.begin(), preview.written.end());
        done.failed_writes += preview.failed_writes;
    };
    // The whole tree is listed first (folders and statuses only): with every texture queued,
    // the heaviest start first, so that none is left to finish alone at the end.
    const TextureSurvey survey = survey_textures(textures, settings.checks.sources);
    const auto found =
        std::count_if(survey.items.begin(), survey.items.end(),
                      [](const auto& item) { return std::holds_alternative<FoundTexture>(item); });
    if (!make_picture_folders(settings.output_folder, static_cast<int>(found), sink)) {
        return std::nullopt;
    }
    {
        // The jobs hold a reference to the budget, so it is declared before them and destroyed
        // after them.
        MemoryBudget budget(run_memory_budget());
        OrderedJobs<TexturePreview> jobs(workers, size_t{workers} * kResultsPerWorker, deliver);
        // Collisions depend on the names before: the names' findings are made here, in walk
        // order.
        NameBook names;
        int count = 0;
        for (const auto& item : survey.items) {
            const auto* texture = std::get_if<FoundTexture>(&item);
            if (texture == nullptr) {
                continue;
            }
            // The captures are evaluated here, on the queueing thread: numbers go to textures
            // alone, without gaps for skipped items, and the name book is not touched by a job.
            // The lambda is mutable so that it can move its findings out.
            jobs.submit(
                [texture, number = ++count, findings = texture_name_findings(*texture, &names),
                 &settings, &budget]() mutable {
                    return preview_texture(number, *texture, std::move(findings), settings, budget);
                },
                file_weight(*texture));
        }
        jobs.finish();
    }
    return done;
}

std::vector<const FoundTexture*> survey_rows(const TextureSurvey& survey) {
    std::vector<const FoundTexture*> rows;
    for (const auto& item : survey.items) {
        if (const auto* texture = std::get_if<FoundTexture>(&item)) {
            rows.push_back(texture);
        }
    }
    return rows;
}

// Paths are compared as exact strings. A row whose source and WAL are both listed gives its number
// once.
std::vector<int> rows_with_files(const std::vector<const FoundTexture*>& rows,
                                 const std::vector<std::string>& paths) {
    const auto changed = [&](const std::optional<FoundFile>& file) {
        return file && std::find(paths.begin(), paths.end(), file->path) != paths.end();
    };
    std::vector<int> numbers;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (changed(rows[i]->source) || changed(rows[i]->wal)) {
            numbers.push_back(static_cast<int>(i) + 1);
        }
    }
    return numbers;
}

// Each round overwrites the findings, so those of the last name, the row's own, remain: for number
// 3 the elements 0, 1 and 2 are read and element 2 is previewed. The number must lie from 1 to
// rows.size().
TexturePreview preview_row_again(const std::vector<const FoundTexture*>& rows, int number,
                                 const PreviewSettings& settings, MemoryBudget& budget) {
    NameBook names;
    std::vector<Finding> findings;
    for (int i = 0; i < number; ++i) {
        findings = texture_name_findings(*rows[static_cast<size_t>(i)], &names);
    }
    return preview_texture(number, *rows[static_cast<size_t>(number) - 1], std::move(findings),
                           settings, budget);
}

}  // namespace walsmith
