// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/command_line/command_line.h"

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

// Supplies the command-line handling that programs share: option rows, help and version, error
// lines, and the single folder operand. parse_program_arguments joins the common rows with the
// caller's and lets parse_arguments walk the arguments, where the first callback to give a status
// ends the walk. A row made by switch_option keeps a reference to its flag, so the flag must live
// as long as the row.
ProgramOption switch_option(std::string_view name, bool& flag) {
    return {name, false, [&flag](const char*) -> std::optional<int> {
                flag = true;
                return std::nullopt;
            }};
}

std::optional<int> parse_program_arguments(int argc, const char* const* argv,
                                           const ProgramCommand& command,
                                           std::span<const ProgramOption> options,
                                           std::optional<std::string>& folder_argument, int failure,
                                           MessageSink& sink) {
    const std::string name = program_name(argc, argv, command.name);
    const auto help = [&](const char*) -> std::optional<int> {
        print_program_usage(name, command, sink);
        return 0;
    };
    // These act as soon as they are met, so the order of the arguments matters: "-h" before an
    // unknown option prints the help and gives 0, while after it the run has already ended with
    // `failure`.
    const ProgramOption common[] = {
        {"-h", false, help},
        {"--help", false, help},
        {"--version", false,
         [&](const char*) -> std::optional<int> {
             print_program_version(command, sink);
             return 0;
         }},
    };
    const auto find = [&](std::string_view argument) -> const ProgramOption* {
        // The common rows are searched first, so a program's own row named "-h", "--help" or
        // "--version" would not be reached. The pointer given back refers to an element of the
        // underlying arrays, not to the temporary list of spans, and stays valid for the whole
        // walk.
        for (const auto& list : {std::span<const ProgramOption>(common), options}) {
            for (const ProgramOption& option : list) {
                if (option.name == argument) {
                    return &option;
                }
            }
        }
        return nullptr;
    };
    return parse_arguments(
        argc, argv, find,
        [](const ProgramOption& option, const char* value) { return option.take(value); },
        [&](const char* argument) -> std::optional<int> {
            report_unknown_program_option(name, argument, sink);
            return failure;
        },
        [&](const char* argument) -> std::optional<int> {
            // A first folder lets the walk go on, so options may follow it.
            if (!take_folder_argument(argument, folder_argument, sink)) {
                return failure;
            }
            return std::nullopt;
        });
}

// With `argc` at 0 there is no name in argv[0], and building a string from a null pointer is
// undefined.
std::string program_name(int argc, const char* const* argv, const char* name) {
    return argc > 0 ? argv[0] : name;
}

void print_program_usage(const std::string& program_name, const ProgramCommand& command,
                         MessageSink& sink) {
    sink.out(format_text("Usage: %s [options] [directory]\n", program_name.c_str()));
    sink.out(command.usage);
}

void print_program_version(const ProgramCommand& command, MessageSink& sink) {
    sink.out(format_text("%s %s\n", command.name, WALSMITH_VERSION));
}

void report_unknown_option(const std::string& program_name, const char* option, MessageSink& sink) {
    sink.err(format_text("Unknown option: %s\n", option));
    sink.err(format_text("See %s -h or --help for usage information.\n", program_name.c_str()));
}

void report_unknown_program_option(const std::string& program_name, const char* option,
                                   MessageSink& sink) {
    sink.err(format_text("Error: unknown option %s\n", option));
    sink.err(format_text("See %s -h or --help for usage information.\n", program_name.c_str()));
}

bool take_folder_argument(const char* argument, std::optional<std::string>& folder,
                          MessageSink& sink) {
    // Tests whether a folder was given, not what it says: an empty argument counts as one, and
    // naming the same folder twice is refused too.
    if (folder) {
        sink.err(format_text("Error: more than one game folder given: %s and %s\n", folder->c_str(),
                             argument));
        return false;
    }
    // The text is copied, so the options do not depend on argv afterwards.
    folder = std::string(argument);
    return true;
}

}  // namespace walsmith
