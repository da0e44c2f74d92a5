// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/export/export_main.h"

#include "core/game/game_folder.h"
#include "programs/export/export_options.h"
#include "runs/export/export_run.h"

namespace walsmith {

// Takes the export from its arguments to an exit status: parse, find the game folder named there,
// then run with the settings gathered.
int export_main(int argc, const char* const* argv, MessageSink& sink) {
    ExportOptions options;
    // Tests whether there is a status, not its value: the 0 after the help ends the run too.
    if (auto status = parse_export_options(argc, argv, options, sink)) {
        return *status;
    }
    const auto rootpath =
        companion_game_folder(options.program, GameFolderSign::textures_or_pak, sink);
    if (!rootpath) {
        return 1;
    }
    const ExportSettings settings{
        palette_source(options.program.q2palette, options.program.kppalette),
        options.program.output, options.opaque255, options.wal_json, options.overwrite};
    return run_export(settings, *rootpath, sink);
}

}  // namespace walsmith
