// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/check/check_options.h"

#include <algorithm>
#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "programs/command_line/program_options.h"

namespace walsmith {

namespace {

constexpr ProgramCommand kCheckCommand = {
    "walsmith-check",
    "Checks the game folder's textures tree for what a map compiler, an editor or the engine\n"
    "trips on, and for what the converter would do otherwise than written. It only reads.\n"
    "The game folder is found as in a conversion run. Each finding is printed as\n"
    "\"path[:line]: level: text [code]\", then the count of errors and warnings.\n"
    "\n"
    "Options:\n"
    "  -json                 : print the findings as one JSON document instead\n"
    "  -only <CODES>         : report only the findings of these codes (comma-separated)\n"
    "  -skip <CODES>         : report none of the findings of these codes (comma-separated)\n"
    "  -errors               : report errors only\n"
    "  -png                  : check as for a conversion with -png: PNG files are textures\n"
    "                          too, beside TGAs\n"
    "  -indexed              : check as for a conversion with -indexed: 8-bit indexed TGAs\n"
    "                          convert\n"
    "  -h, --help            : show this help message\n"
    "  --version             : show the version\n"
    "\n"
    "A finding's code is the word in brackets at the end of its line (\"tga-refused\"); the\n"
    "count counts the findings reported.\n"
    "\n"
    "Exit status: 0 when no reported finding is an error, 1 when one is, 2 when the folder\n"
    "could not be checked.\n",
    "",  // no output folder: the checker writes nothing
};

std::string every_code() {
    std::string codes;
    for (const FindingKind& kind : finding_kinds()) {
        codes += (codes.empty() ? "" : ", ") + std::string(kind.name);
    }
    return codes;
}

// Adds the codes of the comma-separated list that follows `option` at argv[i] to `codes`;
// false after the error line.
bool take_codes(int argc, const char* const* argv, int& i, std::set<FindingCode>& codes,
                MessageSink& sink) {
    const char* option = argv[i];
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        sink.err(
            format_text("Error: %s requires a comma-separated list of finding codes.\n", option));
        return false;
    }
    const std::string_view list = argv[++i];
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        const auto code = finding_code_named(name);
        if (!code) {
            sink.err(format_text("Error: %s: unknown finding code \"%.*s\"; the codes are %s.\n",
                                 option, static_cast<int>(name.size()), name.data(),
                                 every_code().c_str()));
            return false;
        }
        codes.insert(*code);
        start = comma + 1;
    }
    return true;
}

}  // namespace

std::optional<int> parse_check_options(int argc, const char* const* argv, CheckOptions& options,
                                       MessageSink& sink) {
    const std::string program_name = argc > 0 ? argv[0] : kCheckCommand.name;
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
        } else if (arg == "-errors") {
            options.filter.errors_only = true;
        } else if (arg == "-png") {
            options.png = true;
        } else if (arg == "-indexed") {
            options.indexed = true;
        } else if (arg == "-only" || arg == "-skip") {
            if (!take_codes(argc, argv, i,
                            arg == "-only" ? options.filter.only : options.filter.skip, sink)) {
                return kCheckCannotRun;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            report_unknown_program_option(program_name, argv[i], sink);
            return kCheckCannotRun;
        } else if (!take_folder_argument(argv[i], options.folder_argument, sink)) {
            return kCheckCannotRun;
        }
    }
    return std::nullopt;
}

}  // namespace walsmith
