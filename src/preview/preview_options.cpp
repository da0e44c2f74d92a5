/*
 * Turns the preview's command line into a PreviewOptions and prints the usage and error texts
 * through the message sink. Arguments are taken from left to right and the first one that ends the
 * run returns at once, so later ones are not looked at and `options` may be left partly filled.
 * Both palette flags can end up set, as no choice between them is made here.
 */
#include "preview/preview_options.h"

#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"

namespace {

constexpr const char* kUsage =
    "Writes a preview page of every texture under the game folder's textures tree into\n"
    "the output folder: index.html and one PNG per picture (TGA and WAL levels 0-3).\n"
    "The game folder is found as in a conversion run; without a palette option the\n"
    "palette is searched for as in a conversion run.\n"
    "\n"
    "Options:\n"
    "  -q2palette            : Use hardcoded Quake II palette\n"
    "  -kppalette            : Use hardcoded Kingpin palette\n"
    "  -o <DIR>              : output folder (default walsmith-preview in the current folder;\n"
    "                          it must not lie inside the game folder)\n"
    "  -h, --help            : show this help message\n";

}  // namespace

void print_preview_usage(const std::string& program_name, MessageSink& sink) {
    sink.out(format_text("Usage: %s [options] [directory]\n", program_name.c_str()));
    sink.out(kUsage);
}

std::optional<int> parse_preview_options(int argc, const char* const* argv, PreviewOptions& options,
                                         MessageSink& sink) {
    // argc may be 0, in which case there is no argv[0] to name the program by.
    const std::string program_name = argc > 0 ? argv[0] : "walsmith-preview";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            print_preview_usage(program_name, sink);
            return 0;
        }
        if (arg == "-q2palette") {
            options.q2palette = true;
        } else if (arg == "-kppalette") {
            options.kppalette = true;
        } else if (arg == "-o") {
            // The bound is tested before the next argument is read. Whatever follows is taken as
            // the folder, even if it starts with a dash: "-o -h" names a folder "-h".
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                sink.err("Error: -o requires an output folder.\n");
                return 1;
            }
            // Steps over the value too, so the loop does not take it for the game folder.
            options.output = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            sink.err(format_text("Unknown option: %s\n", argv[i]));
            sink.err(
                format_text("See %s -h or --help for usage information.\n", program_name.c_str()));
            return 1;
        } else if (options.folder_argument) {
            sink.err(format_text("Error: more than one game folder given: %s and %s\n",
                                 options.folder_argument->c_str(), argv[i]));
            return 1;
        } else {
            // An empty argument also lands here, because the dash test needs a first character.
            options.folder_argument = std::string(arg);
        }
    }
    // No exit status means that the run goes on.
    return std::nullopt;
}
