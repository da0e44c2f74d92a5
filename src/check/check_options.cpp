#include "check/check_options.h"

#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"

namespace {

constexpr const char* kUsage =
    "Checks the game folder's textures tree for what a map compiler, an editor or the engine\n"
    "trips on, and for what the converter would do otherwise than written. It only reads.\n"
    "The game folder is found as in a conversion run. Each finding is printed as\n"
    "\"path[:line]: level: text [code]\", then the count of errors and warnings.\n"
    "\n"
    "Options:\n"
    "  -json                 : print the findings as one JSON document instead\n"
    "  -h, --help            : show this help message\n"
    "\n"
    "Exit status: 0 when no finding is an error, 1 when one is, 2 when the folder could\n"
    "not be checked.\n";

}  // namespace

std::optional<int> parse_check_options(int argc, const char* const* argv, CheckOptions& options,
                                       MessageSink& sink) {
    const std::string program_name = argc > 0 ? argv[0] : "walsmith-check";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            sink.out(format_text("Usage: %s [options] [directory]\n", program_name.c_str()));
            sink.out(kUsage);
            return kCheckClean;
        }
        if (arg == "-json") {
            options.json = true;
        } else if (!arg.empty() && arg[0] == '-') {
            sink.err(format_text("Unknown option: %s\n", argv[i]));
            sink.err(
                format_text("See %s -h or --help for usage information.\n", program_name.c_str()));
            return kCheckCannotRun;
        } else if (options.folder_argument) {
            sink.err(format_text("Error: more than one game folder given: %s and %s\n",
                                 options.folder_argument->c_str(), argv[i]));
            return kCheckCannotRun;
        } else {
            options.folder_argument = std::string(arg);
        }
    }
    return std::nullopt;
}
