// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/preview/preview_main.h"

#include "common/job_count.h"
#include "core/game/game_folder.h"
#include "programs/preview/preview_options.h"
#include "runs/preview/preview_run.h"
#include "runs/watch/preview_watch.h"

namespace walsmith {

// Takes the preview from its arguments to an exit status, through the parse, the game folder and
// one settings object. `progress` comes from the caller, since no option sets it.
int preview_main(int argc, const char* const* argv, bool progress, MessageSink& sink) {
    PreviewOptions options;
    if (auto status = parse_preview_options(argc, argv, options, sink)) {
        return *status;
    }
    const auto rootpath = companion_game_folder(options.program, GameFolderSign::textures, sink);
    if (!rootpath) {
        return 1;
    }
    const PreviewRunSettings settings{
        palette_source(options.program.q2palette, options.program.kppalette),
        options.program.output,
        compared_modes(options),
        options.sources,
        options.indexed,
        progress,
        read_job_count()};
    // Both runs take the same settings and folder, so a setting added above reaches the watching
    // run as well as the single one.
    if (options.watch) {
        return run_preview_watch(settings, *rootpath, sink);
    }
    return run_preview(settings, *rootpath, sink);
}

}  // namespace walsmith
