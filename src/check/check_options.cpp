// SPDX-License-Identifier: GPL-2.0-or-later
#include "check/check_options.h"

#include <string_view>

#include "common/message_sink.h"
#include "game/program_options.h"

namespace walsmith {

namespace {

// Turns the checker's command line into CheckOptions and holds the help text. Arguments are taken
// in order, and the first one that ends the run decides the status; an empty result tells the
// caller to go on with the filled options.
constexpr ProgramCommand kCheckCommand = {
    "walsmith-check",
    "Checks the game folder's textures tree for what a map compiler, an editor or the engine\n"
    "trips on, and for what the converter would do otherwise than written. It only reads.\n"
    "The game folder is found as in a conversion run. Each finding is printed as\n"
    "\"path[:line]: level: text [code]\", then the count of errors and warnings.\n"
    "\n"
    "Options:\n"
    "  -json                 : print the findings as one JSON document instead\n"
    "  -h, --help            : show this help message\n"
    "  --version             : show the version\n"
    "\n"
    "Exit status: 0 when no finding is an error, 1 when one is, 2 when the folder could\n"
    "not be checked.\n",
    "",  // no output folder: the checker writes nothing
};

}  // namespace

std::optional<int> parse_check_options(int argc, const char* const* argv, CheckOptions& options,
                                       MessageSink& sink) {
    // With argc 0 there is no argv[0] to read, so the built-in name stands in for it.
    const std::string program_name = argc > 0 ? argv[0] : kCheckCommand.name;
    // Order matters: "-h -x" prints the help and gives 0, while "-x -h" reports the unknown option
    // and gives 2.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            print_program_usage(program_name, kCheckCommand, sink);
            return kCheckClean;
        }
        if (arg == "--version") {
            print_program_version(kCheckCommand, sink);
            return kCheckClean;
        }
        if (arg == "-json") {
            options.json = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends up here too, while an empty argument passes the test above and is
            // offered as the folder.
            report_unknown_option(program_name, argv[i], sink);
            return kCheckCannotRun;
        } else if (!take_folder_argument(argv[i], options.folder_argument, sink)) {
            return kCheckCannotRun;
        }
    }
    return std::nullopt;
}

}  // namespace walsmith
