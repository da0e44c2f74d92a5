// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace walsmith {

class MessageSink;

// The command line of the programs beside the converter (preview, export): a palette option,
// "-o DIR", at most one game folder, "-h"/"--help", "--version", and switches of each
// program's own.
struct ProgramOptions {
    bool q2palette = false;
    bool kppalette = false;
    std::string output;  // the program's default until "-o" names one
    std::optional<std::string> folder_argument;
};

// A switch of one program: the argument that sets `flag`.
struct ProgramSwitch {
    std::string_view name;
    bool* flag;
};

// What a program's command line needs to know of it.
struct ProgramCommand {
    const char* name;            // shown when the invocation name is missing
    const char* usage;           // the help's text after its "Usage:" line
    const char* default_output;  // the output folder without "-o"
};

// Fills `options` and sets the switches given. Gives an exit status when the run ends here
// (0 after the help or the version, 1 after an error, with its message printed).
std::optional<int> parse_program_options(int argc, const char* const* argv,
                                         const ProgramCommand& command,
                                         std::span<const ProgramSwitch> switches,
                                         ProgramOptions& options, MessageSink& sink);

void print_program_usage(const std::string& program_name, const ProgramCommand& command,
                         MessageSink& sink);

// "<program> <version>", the program named as it ships whatever the invocation name.
void print_program_version(const ProgramCommand& command, MessageSink& sink);

// The converter's two lines for an option it does not know.
void report_unknown_option(const std::string& program_name, const char* option, MessageSink& sink);

// The companions' two lines for it: an "Error:" line, then where the options are listed.
void report_unknown_program_option(const std::string& program_name, const char* option,
                                   MessageSink& sink);

// Takes `argument` as the game folder; false after the error when one was given already.
bool take_folder_argument(const char* argument, std::optional<std::string>& folder,
                          MessageSink& sink);

// The refusal of both built-in palettes at once, as the converter words it. False after
// printing it.
bool one_palette_option(const ProgramOptions& options, MessageSink& sink);

}  // namespace walsmith
