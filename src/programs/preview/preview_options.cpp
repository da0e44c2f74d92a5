// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/preview/preview_options.h"

#include <algorithm>
#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// Describes the preview's command line and turns its mode options into the list of modes to
// compare. parse_preview_options gives the help and the preview's own rows to the shared parser;
// its "-modes" row hands the text to take_modes, which fills options.modes. compared_modes then
// weighs that list against "-compare", so it has to be called after the parse. The help spells the
// mode names out by hand, while the error line takes them from level_mode_words.
constexpr ProgramCommand kPreviewCommand = {
    "walsmith-preview",
    "Writes a preview page of every texture under the game folder's textures tree into\n"
    "the output folder: index.html, with what walsmith-check finds in each texture, and\n"
    "PNG pictures of each TGA and its WAL levels 0-3, with its share of index 255 (holes,\n"
    "and opaque pixels a GL engine draws as holes) and how far level 0 lies from the TGA\n"
    "(CIEDE2000, per pixel and blurred). A later run into the same folder removes the\n"
    "files of this one that it does not write again.\n"
    "The game folder is found as in a conversion run; without a palette option the\n"
    "palette is searched for as in a conversion run.\n"
    "\n"
    "Options:\n"
    "  -q2palette            : Use hardcoded Quake II palette\n"
    "  -kppalette            : Use hardcoded Kingpin palette\n"
    "  -o <DIR>              : output folder (default walsmith-preview in the current folder;\n"
    "                          it must not lie inside the game folder)\n"
    "  -compare              : also show each TGA's level 0 as walsmith makes it in each\n"
    "                          colour mode: by default, with -reserve255, -perceptual,\n"
    "                          -dither 25, 50 and 100, and -perceptual with each -dither (a\n"
    "                          section's Dither= not applied), each with its colour\n"
    "                          difference from the TGA\n"
    "  -modes <MODES>        : as -compare, in these modes only (comma-separated: default,\n"
    "                          reserve255, perceptual, dither25, dither50, dither100,\n"
    "                          perceptual-dither25, perceptual-dither50, perceptual-dither100)\n"
    "  -png                  : show PNG textures too, as walsmith -png converts them (a TGA\n"
    "                          of the same WAL wins), with walsmith-check -png's findings\n"
    "  -indexed              : read 8-bit indexed TGAs and palette PNGs by their indices, as\n"
    "                          walsmith -indexed does\n"
    "  -watch                : after writing the page, stay and preview each texture again\n"
    "                          when its source or WAL changes: an open page shows the new\n"
    "                          row within two seconds; Ctrl+C ends it, with status 0\n"
    "  -h, --help            : show this help message\n"
    "  --version             : show the version\n"
    "\n"
    "Exit status: 0 when the page and every picture were written; 1 when the preview could\n"
    "not run (a command-line, game-folder, palette or output-folder error); 2 when a file\n"
    "could not be written.\n",
    "walsmith-preview",
};

// Adds the modes of the comma-separated list to `modes`, keeping the order of kLevelModes and
// each mode once; false after the error line.
bool take_modes(const char* list_text, LevelModes& modes, MessageSink& sink) {
    const std::string_view list = list_text;
    // The bound is <=, not <, so that an empty last word is looked up as well: "default," has size
    // 8, and its second pass starts at 8 with an empty word instead of passing over it.
    for (size_t start = 0; start <= list.size();) {
        // Without a further comma, find gives npos and min turns that into the end of the list.
        // For "default,dither25" (size 16) the first pass finds the comma at 7; the second starts
        // at 8 and ends at 16.
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view word = list.substr(start, comma - start);
        const LevelMode* mode = level_mode_named(word);
        if (mode == nullptr) {
            // The word is a view into the list with no terminator of its own, so "%.*s" gets its
            // length, which must be an int.
            sink.err(format_text("Error: -modes: unknown mode \"%.*s\"; the modes are %s.\n",
                                 static_cast<int>(word.size()), word.data(),
                                 level_mode_words().c_str()));
            // Modes taken before the unknown word stay in `modes`; the caller ends the run with 1,
            // so the partial list is not used.
            return false;
        }
        // `modes` is not emptied on entry, so this also drops a mode that an earlier call added.
        // Comparing addresses is enough, as each mode is one array entry.
        if (std::find(modes.begin(), modes.end(), mode) == modes.end()) {
            modes.push_back(mode);
        }
        // After the last word this is size + 1, which ends the loop.
        start = comma + 1;
    }
    // The modes lie in one array, so their addresses keep its order.
    std::sort(modes.begin(), modes.end());
    return true;
}

}  // namespace

std::optional<int> parse_preview_options(int argc, const char* const* argv, PreviewOptions& options,
                                         MessageSink& sink) {
    return parse_program_options(
        argc, argv, kPreviewCommand,
        {switch_option("-compare", options.compare),
         value_option("-modes", "a comma-separated list of modes",
                      [&](const char* value) -> std::optional<int> {
                          // take_modes has already printed the error, so only the status is given
                          // here; nullopt lets the parse go on.
                          if (!take_modes(value, options.modes, sink)) {
                              return 1;
                          }
                          return std::nullopt;
                      }),
         switch_option("-png", options.sources.png), switch_option("-indexed", options.indexed),
         switch_option("-watch", options.watch)},
        options.program, sink);
}

// "-modes" wins over "-compare": with both "-compare" and "-modes dither25", the list holds
// dither25 alone. An empty list means that no mode is compared.
LevelModes compared_modes(const PreviewOptions& options) {
    if (!options.modes.empty()) {
        return options.modes;
    }
    return options.compare ? every_level_mode() : LevelModes{};
}

}  // namespace walsmith
