// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/preview_run.h"

#include "common/atomic_file.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "game/game_folder.h"
#include "game/output_folder.h"
#include "palette/palette_choice.h"
#include "preview/preview_page.h"
#include "preview/preview_tree.h"

namespace walsmith {

namespace {

// A failure is reported here with the system's reason, so the caller only has to turn false into
// an exit status.
bool write_page(const std::string& path, const std::string& page, MessageSink& sink) {
    int error_number = 0;
    if (write_whole_file(path, page, WriteMode::binary, error_number)) {
        return true;
    }
    sink.err(errno_report("write page", path, error_number));
    return false;
}

}  // namespace

int run_preview(const PreviewOptions& options, const std::string& rootpath, bool progress,
                MessageSink& sink) {
    // The checks that can refuse the run come before the output folder is created, so a missing
    // textures folder, a refused output place or a failed palette choice ends the run before that
    // step.
    const std::string textures = rootpath + "/textures";
    const auto status = file_status(textures);
    if (!status || !status->is_folder) {
        sink.err(format_text("No 'textures' folder found in %s\n", rootpath.c_str()));
        return 1;
    }
    if (!output_outside_game(options.output, rootpath, sink)) {
        return 1;
    }
    Palette palette{};
    if (!choose_palette(palette_source(options.q2palette, options.kppalette), rootpath, palette,
                        sink)) {
        return 1;
    }
    if (!create_output_folder(options.output, sink)) {
        return 1;
    }
    PreviewRun run{options.output, palette, sink, progress};
    // The walk holds a reference to `run`, so `run` has to outlive it.
    PreviewWalk walk{run, {}};
    preview_tree(textures, walk);

    const std::string page_path = options.output + "/index.html";
    // The page is written after the walk because it needs all the rows: their count and summary
    // stand above the table.
    if (!write_page(page_path, render_page(rootpath, walk.rows), sink)) {
        return 1;
    }
    sink.out(format_text("Wrote %s: %d textures\n", page_path.c_str(),
                         static_cast<int>(walk.rows.size())));
    // A lost picture does not stop the run. The page is already written by now, but the exit
    // status still tells a calling script that it is incomplete.
    if (run.failed_writes > 0) {
        sink.err(format_text("Warning: %d pictures could not be written.\n", run.failed_writes));
        return 1;
    }
    return 0;
}

int preview_main(int argc, const char* const* argv, bool progress, MessageSink& sink) {
    PreviewOptions options;
    // A value means the program ends here with that status; an empty result means the options are
    // filled in and the run goes on.
    if (auto status = parse_preview_options(argc, argv, options, sink)) {
        return *status;
    }
    const auto rootpath = settle_rootpath(options.folder_argument, sink);
    if (!rootpath) {
        return 1;
    }
    if (!one_palette_option(options, sink)) {
        return 1;
    }
    return run_preview(options, *rootpath, progress, sink);
}

}  // namespace walsmith
