// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/preview/preview_options.h"

namespace walsmith {

namespace {

constexpr ProgramCommand kPreviewCommand = {
    "walsmith-preview",
    "Writes a preview page of every texture under the game folder's textures tree into\n"
    "the output folder: index.html, with what walsmith-check finds in each texture, and\n"
    "PNG pictures of each TGA and its WAL levels 0-3, with how far level 0 lies from the\n"
    "TGA (CIEDE2000, per pixel and blurred). A later run into the same folder removes\n"
    "the files of this one that it does not write again.\n"
    "The game folder is found as in a conversion run; without a palette option the\n"
    "palette is searched for as in a conversion run.\n"
    "\n"
    "Options:\n"
    "  -q2palette            : Use hardcoded Quake II palette\n"
    "  -kppalette            : Use hardcoded Kingpin palette\n"
    "  -o <DIR>              : output folder (default walsmith-preview in the current folder;\n"
    "                          it must not lie inside the game folder)\n"
    "  -compare              : also show each TGA's level 0 as walsmith makes it by default,\n"
    "                          with -perceptual and with -dither 50 (a section's Dither= not\n"
    "                          applied), each with its colour difference from the TGA\n"
    "  -png                  : show PNG textures too, as walsmith -png converts them (a TGA\n"
    "                          of the same WAL wins), with walsmith-check -png's findings\n"
    "  -indexed              : read 8-bit indexed TGAs and palette PNGs by their indices, as\n"
    "                          walsmith -indexed does\n"
    "  -h, --help            : show this help message\n"
    "  --version             : show the version\n"
    "\n"
    "Exit status: 0 when the page and every picture were written; 1 when the preview could\n"
    "not run (a command-line, game-folder, palette or output-folder error); 2 when a file\n"
    "could not be written.\n",
    "walsmith-preview",
};

}  // namespace

std::optional<int> parse_preview_options(int argc, const char* const* argv, PreviewOptions& options,
                                         MessageSink& sink) {
    return parse_program_options(
        argc, argv, kPreviewCommand,
        {switch_option("-compare", options.compare), switch_option("-png", options.png),
         switch_option("-indexed", options.indexed)},
        options.program, sink);
}

}  // namespace walsmith
