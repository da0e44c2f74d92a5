/*
 * Runs a whole conversion: it picks the palette, builds the colour matcher, walks the textures
 * folder and prints a summary. The walk gathers the counters and the mark that an ini file was
 * found, so both are read only after it ends. A failed palette choice gives status 1 before any
 * texture is touched; textures that fail later are counted and leave the status at 0.
 */
#include "wal/conversion_run.h"

#include "cli/run_context.h"
#include "common/file_system.h"
#include "common/job_count.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "palette/palette_choice.h"
#include "wal/texture_tree.h"

namespace {

void walk_textures(const RunContext& context, TextureWalk& walk) {
    const std::string& textures = walk.run.game.textures;
    const auto status = file_status(textures);
    // A missing folder is reported but does not end the run: the summary still follows, with its
    // counts at zero.
    if (!status || !status->is_folder) {
        context.sink.err(
            format_text("No 'textures' folder found in %s\n", context.rootpath.c_str()));
        return;
    }
    convert_tree(textures, walk);
}

}  // namespace

int run_conversion(const RunContext& context) {
    const RunOptions& options = context.options;
    MessageSink& sink = context.sink;
    Palette palette{};
    // Deleted mode stops at the first operand, so no palette is looked for and its absence cannot
    // fail the run.
    if (options.deleted_mode == 0 &&
        !choose_palette(palette_source(options.q2palette, options.kppalette), context.rootpath,
                        palette, sink)) {
        return 1;
    }
    // Deleted mode matches no colour, so it skips building the matcher's grid.
    const ColorMatcher matcher(
        palette, options.deleted_mode != 0 ? MatchMethod::reference : kProductMatchMethod);
    // Located once so that every texture is checked against the same resolved root.
    const GameFolder game = locate_game_folder(context.rootpath);
    ConversionRun run{options, matcher, sink, game};
    TextureWalk walk{run, {}, {}, job_count(sink), {}};
    walk_textures(context, walk);

    const ConvertCounters& c = walk.counters;
    sink.out(
        format_text("\nConverted %d textures, skipped %d existing WAL, skipped %d "
                    "invalid/failed\n",
                    c.converted, c.skipped_existing, c.failed));
    if (options.onlyini && !run.ini_found) {
        sink.err("Warning: -onlyini requested, but no textureinfo.ini was found.\n");
    }
    if (options.wal_json && !run.ini_found) {
        sink.err(
            "Warning: -wal_json requested, but no textureinfo.ini was found; no .wal_json files "
            "were written.\n");
    }
    sink.out(format_text("rootpath = '%s'\n", context.rootpath.c_str()));
    sink.out(format_text("Created by MILOR on %s\n", context.run_date.c_str()));
    return 0;
}
