// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/check/check_main.h"

#include "common/message_sink.h"
#include "core/game/game_folder.h"
#include "core/palette/palette_choice.h"
#include "programs/check/check_options.h"
#include "runs/check/check_run.h"

namespace walsmith {

// Goes from command line to game folder to palette source to the check itself, and returns an exit
// status at the first step that cannot go on.
int check_main(int argc, const char* const* argv, MessageSink& sink) {
    CheckOptions options;
    if (auto status = parse_check_options(argc, argv, options, sink)) {
        return *status;
    }
    const auto rootpath = settle_rootpath(options.folder_argument, sink);
    if (!rootpath) {
        return kCheckCannotRun;
    }
    // Neither option overrides the other, whatever their order, so giving both ends the run.
    if (options.q2palette && options.kppalette) {
        sink.err(kPaletteClashText);
        return kCheckCannotRun;
    }
    options.run.palette = palette_source(options.q2palette, options.kppalette);
    return run_check(options.run, *rootpath, sink);
}

}  // namespace walsmith
