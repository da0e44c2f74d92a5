// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/check/check_options.h"

#include <algorithm>
#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "programs/command_line/command_line.h"

namespace walsmith {

namespace {

// Turns the checker's command line into a filled CheckOptions or an exit status. A table of
// options binds each name to the field it sets, and parse_program_arguments walks the arguments
// and calls the matching entry. Lists of finding codes go through take_codes, which looks up each
// name and adds it to a filter set. Fields are written while the arguments are still being read,
// so after an exit status the options may be half filled and are not to be used.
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
    "  -scale <N>            : check as for a conversion with -scale N (2, 4 or 8): a\n"
    "                          source without Scale= makes a WAL 1/N of its size\n"
    "  -q2palette            : Use hardcoded Quake II palette\n"
    "  -kppalette            : Use hardcoded Kingpin palette\n"
    "  -h, --help            : show this help message\n"
    "  --version             : show the version\n"
    "\n"
    "Without a palette option the palette is searched for as in a conversion run; when none\n"
    "is found, the checks that match colours (opaque pixels of index 255, which GL engines\n"
    "draw as holes) are left out, with a note, and the rest made.\n"
    "A finding's code is the word in brackets at the end of its line (\"tga-refused\"); the\n"
    "count counts the findings reported.\n"
    "\n"
    "Exit status: 0 when no reported finding is an error, 1 when one is, 2 when the folder\n"
    "could not be checked (a command-line or game-folder error).\n",
    "",  // no output folder: the checker writes nothing
};

// Joins the names from finding_kinds() with ", ", the separator going before each name but the
// first, so the error text lists whatever kinds that table holds.
std::string every_code() {
    std::string codes;
    for (const FindingKind& kind : finding_kinds()) {
        codes += (codes.empty() ? "" : ", ") + std::string(kind.name);
    }
    return codes;
}

// Adds the codes of the comma-separated list given to `option` to `codes`; false after the
// error line.
bool take_codes(std::string_view option, const char* list_text, std::set<FindingCode>& codes,
                MessageSink& sink) {
    // The precision of "%.*s" must be an int, and a string_view need not end in a null character,
    // so the length is passed along with the data.
    const int length = static_cast<int>(option.size());
    const std::string_view list = list_text;
    // The bound is <= so that the piece after a trailing comma is looked up too. For "a,b" (size
    // 3) the pieces start at 0 and 2, then start becomes 4 and the loop ends; for "a," an empty
    // name is looked up at 2.
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        const auto code = finding_code_named(name);
        if (!code) {
            sink.err(format_text("Error: %.*s: unknown finding code \"%.*s\"; the codes are %s.\n",
                                 length, option.data(), static_cast<int>(name.size()), name.data(),
                                 every_code().c_str()));
            return false;
        }
        // Names before a bad one are already in the set when the error comes; a repeated option
        // adds to the same set, and a duplicate code changes nothing.
        codes.insert(*code);
        start = comma + 1;
    }
    return true;
}

}  // namespace

std::optional<int> parse_check_options(int argc, const char* const* argv, CheckOptions& options,
                                       MessageSink& sink) {
    const auto codes = [&](std::string_view option, std::set<FindingCode>& into) {
        // The inner lambda outlives this call, so it copies `option` and refers to `into`, a set
        // inside the caller's options.
        return value_option(option, "a comma-separated list of finding codes",
                            [&sink, option, &into](const char* value) -> std::optional<int> {
                                if (!take_codes(option, value, into, sink)) {
                                    return kCheckCannotRun;
                                }
                                return std::nullopt;
                            });
    };
    const auto scale = [&options, &sink](int32_t number) -> std::optional<int> {
        // The number arrives as leading digits, so "4x" passes as 4, while a value too large for
        // 32 bits arrives as INT32_MAX and is refused here. Given twice, the last valid scale
        // stays.
        if (number != 2 && number != 4 && number != 8) {
            sink.err(format_text("Error: -scale value %d is not 2, 4 or 8.\n", number));
            return kCheckCannotRun;
        }
        options.run.scale = static_cast<uint32_t>(number);
        return std::nullopt;
    };
    // The entries hold references into `options`, and the table is used only during this call.
    const ProgramOption rows[] = {
        switch_option("-json", options.run.json),
        switch_option("-errors", options.run.filter.errors_only),
        switch_option("-png", options.run.sources.png),
        switch_option("-indexed", options.run.indexed),
        switch_option("-q2palette", options.q2palette),
        switch_option("-kppalette", options.kppalette),
        codes("-only", options.run.filter.only),
        codes("-skip", options.run.filter.skip),
        number_option("-scale", "a value 2, 4 or 8", scale, kCheckCannotRun, sink),
    };
    // Its help and version end the run as a clean check does.
    static_assert(kCheckClean == 0);
    return parse_program_arguments(argc, argv, kCheckCommand, rows, options.folder_argument,
                                   kCheckCannotRun, sink);
}

}  // namespace walsmith
