// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/export/export_options.h"

namespace walsmith {

namespace {

// Describes the export's command line: its help text and the switches it has beyond the shared
// ones. parse_export_options passes both to parse_program_options, which adds the palette and
// output rows and fills one ExportOptions. The help is plain text, not built from the rows, so a
// switch added or renamed below has to be changed here by hand, and the default folder it names
// has to agree with the default output of the command.
constexpr ProgramCommand kExportCommand = {
    "walsmith-export",
    "Writes every WAL texture of the game folder as a TGA into the same place under the\n"
    "output folder: the loose files under textures/ and the textures/ entries of its\n"
    "pak0.pak, pak1.pak, ... (a loose file wins over an archive entry, a later archive\n"
    "over an earlier one). Each output folder gets a textureinfo.ini with the flags,\n"
    "contents, value and next animation frame (Animation=) of its textures, so that\n"
    "converting the output folder with the same palette gives the textures back. Index\n"
    "255 is written with alpha 0 or in its palette colour, whichever converts back to the\n"
    "WAL, mip levels included; a texture that neither gives back is named in a warning\n"
    "that says what differs. The game folder and, without a palette option, the palette\n"
    "are found as in a conversion run.\n"
    "\n"
    "Options:\n"
    "  -q2palette            : Use hardcoded Quake II palette\n"
    "  -kppalette            : Use hardcoded Kingpin palette\n"
    "  -o <DIR>              : output game folder (default walsmith-export in the current\n"
    "                          folder; it must not lie inside the game folder)\n"
    "  -opaque255            : write index 255 as its palette colour, without alpha, in\n"
    "                          every texture (default: as each converts back to its WAL)\n"
    "  -wal_json             : also write a .wal_json sidecar beside each TGA that has\n"
    "                          flags, contents, value or a next frame\n"
    "  -overwrite            : replace the files of an earlier export that differ from what\n"
    "                          this one writes (by default they are kept, and named)\n"
    "  -h, --help            : show this help message\n"
    "  --version             : show the version\n"
    "\n"
    "A file of the output that holds what the export writes is left as it is.\n"
    "\n"
    "Exit status: 0 when the output holds a TGA of at least one texture and every file was\n"
    "written or kept; 1 when the export could not run (a command-line, game-folder, palette\n"
    "or output-folder error) or found no texture; 2 when a file could not be written.\n",
    "walsmith-export",
};

}  // namespace

// The export's own switches land in ExportOptions itself and the shared ones in options.program:
// "-o out -overwrite" leaves "out" in options.program.output and true in options.overwrite. The
// status of the shared parse is passed on unchanged.
std::optional<int> parse_export_options(int argc, const char* const* argv, ExportOptions& options,
                                        MessageSink& sink) {
    // These are the export's own rows alone. parse_program_options appends "-q2palette",
    // "-kppalette" and "-o", so naming one of them here would make two rows for the same option.
    return parse_program_options(argc, argv, kExportCommand,
                                 {switch_option("-opaque255", options.opaque255),
                                  switch_option("-wal_json", options.wal_json),
                                  switch_option("-overwrite", options.overwrite)},
                                 options.program, sink);
}

}  // namespace walsmith
