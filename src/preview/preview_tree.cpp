/*
 * Surveys the textures tree, submits one job for each texture found and gathers the finished
 * previews into rows, a list of written files and a count of failed writes. Numbers and name
 * findings are settled while the jobs are submitted, since both depend on walk order; the jobs do
 * the work on the pictures.
 */
#include "preview/preview_tree.h"

#include <variant>

#include "common/message_sink.h"
#include "common/ordered_jobs.h"
#include "common/text_format.h"
#include "findings/texture_names.h"

namespace walsmith {

namespace {

// A missing file counts as 0, so a texture with only a WAL weighs as much as that WAL.
uint64_t file_weight(const FoundTexture& texture) {
    return (texture.tga ? texture.tga->status.size : 0) +
           (texture.wal ? texture.wal->status.size : 0);
}

}  // namespace

PreviewRows preview_tree(const std::string& textures, const PreviewSettings& settings,
                         unsigned workers, bool progress, MessageSink& sink) {
    PreviewRows done;
    const auto deliver = [&](TexturePreview& preview) {
        if (progress) {
            sink.err(format_text("Preview %d: %s\n", preview.row.number, preview.row.name.c_str()));
        }
        // A job's messages are kept in its preview and passed on here, so they follow that
        // texture's own progress line.
        preview.messages.replay(sink);
        done.rows.push_back(std::move(preview.row));
        done.written.insert(done.written.end(), preview.written.begin(), preview.written.end());
        done.failed_writes += preview.failed_writes;
    };
    // The survey lists the whole tree first; it only reads folders and statuses.
    const TextureSurvey survey = survey_textures(textures);
    {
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
            // The captures are evaluated at submission, not in the job, so the count and the name
            // book are used by this loop alone. The texture pointer leads into `survey` and the
            // settings are held by reference, so both must outlive the jobs.
            jobs.submit(
                [texture, number = ++count, findings = texture_name_findings(*texture, &names),
                 &settings]() mutable {
                    return preview_texture(number, *texture, std::move(findings), settings);
                },
                file_weight(*texture));
        }
        jobs.finish();
    }
    return done;
}

}  // namespace walsmith
