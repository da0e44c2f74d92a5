// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/command_line/command_line.h"

#include <climits>
#include <utility>

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// Holds the option handling a program's command line is built from: makers that wrap a flag, a
// value or a number as a ProgramOption, and the parser that finds and runs them.
// parse_program_arguments puts help and version ahead of the program's own options and hands
// parse_arguments the callbacks for options, unknown options and the folder. Throughout, an empty
// optional from a callback means carry on and a number ends the run with that status. Errors are
// printed where they are found, so callers only pass the status on.
bool starts_with_digit(const char* text) {
    return *text >= '0' && *text <= '9';
}

// The value of the leading digits; a number too large for 32 bits saturates.
int32_t leading_number(const char* text) {
    // Wider than the result, so the overflow shows before it is cut off: the value is at most
    // 2147483647 before each step, and ten times that plus 9 fits in 64 bits. "2147483647" is
    // returned exactly, "2147483648" saturates, and "12px" gives 12.
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) {
            return INT32_MAX;
        }
    }
    return static_cast<int32_t>(value);
}

}  // namespace

ProgramOption switch_option(std::string_view name, bool& flag) {
    return {name, false,
            [&flag](const char*) -> std::optional<int> {
                flag = true;
                return std::nullopt;
            },
            nullptr};
}

ProgramOption value_option(std::string_view name, const char* wanted,
                           std::function<std::optional<int>(const char* value)> take) {
    // `name` and `wanted` are kept as views of the caller's text, not copied, so that text must
    // outlive the option; string literals do.
    return {name, true, std::move(take), wanted};
}

ProgramOption number_option(std::string_view name, const char* wanted,
                            std::function<std::optional<int>(int32_t number)> take, int failure,
                            MessageSink& sink) {
    return value_option(name, wanted,
                        [name, wanted, take = std::move(take), failure,
                         &sink](const char* value) -> std::optional<int> {
                            // An empty result means option_number has already printed the error,
                            // so only the status is left to give.
                            const auto number = option_number(name, value, wanted, sink);
                            return number ? take(*number) : failure;
                        });
}

void report_missing_value(std::string_view option, const char* wanted, MessageSink& sink) {
    sink.err(format_text("Error: %.*s requires %s.\n", static_cast<int>(option.size()),
                         option.data(), wanted));
}

std::optional<int32_t> option_number(std::string_view option, const char* value, const char* wanted,
                                     MessageSink& sink) {
    if (value == nullptr) {
        report_missing_value(option, wanted, sink);
        return std::nullopt;
    }
    // Refuses "-5", "+5", " 5" and an empty value, each of which leading_number would otherwise
    // read as 0.
    if (!starts_with_digit(value)) {
        sink.err(format_text("Error: %.*s requires %s, got '%s'.\n",
                             static_cast<int>(option.size()), option.data(), wanted, value));
        return std::nullopt;
    }
    return leading_number(value);
}

std::optional<int> parse_program_arguments(int argc, const char* const* argv,
                                           const ProgramCommand& command,
                                           std::span<const ProgramOption> options,
                                           std::optional<std::string>& folder_argument, int failure,
                                           MessageSink& sink) {
    // Help and the unknown-option hint show the name the program was started by; the version line
    // uses command.name instead.
    const std::string name = program_name(argc, argv, command.name);
    const auto help = [&](const char*) -> std::optional<int> {
        print_program_usage(name, command, sink);
        return 0;
    };
    const ProgramOption common[] = {
        {"-h", false, help, nullptr},
        {"--help", false, help, nullptr},
        {"--version", false,
         [&](const char*) -> std::optional<int> {
             print_program_version(command.name, sink);
             return 0;
         },
         nullptr},
    };
    // The common options are searched first, so a program's own option named "-h", "--help" or
    // "--version" would never be reached. The pointer given back is into one of the two arrays,
    // not into the temporary spans, so it stays valid for the whole parse.
    const auto find = [&](std::string_view argument) -> const ProgramOption* {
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
        [&](const ProgramOption& option, const char* value) -> std::optional<int> {
            // Tested before the option's own `take`, so that one can read its value without
            // checking for null or empty. The value may still look like an option: "-only -json"
            // hands "-json" to "-only" as its value.
            if (option.takes_value && (value == nullptr || value[0] == '\0')) {
                report_missing_value(option.name, option.wanted, sink);
                return failure;
            }
            return option.take(value);
        },
        [&](const char* argument) -> std::optional<int> {
            report_unknown_program_option(name, argument, sink);
            return failure;
        },
        [&](const char* argument) -> std::optional<int> {
            // An empty argument comes here as well, since the loop treats only a leading "-" as an
            // unknown option.
            if (!take_folder_argument(argument, folder_argument, sink)) {
                return failure;
            }
            return std::nullopt;
        });
}

std::string program_name(int argc, const char* const* argv, const char* name) {
    // With argc 0 there is no argv[0] to read.
    return argc > 0 ? argv[0] : name;
}

void print_program_usage(const std::string& program_name, const ProgramCommand& command,
                         MessageSink& sink) {
    sink.out(format_text("Usage: %s [options] [directory]\n", program_name.c_str()));
    sink.out(command.usage);
}

void print_program_version(const char* name, MessageSink& sink) {
    sink.out(format_text("%s %s\n", name, WALSMITH_VERSION));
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
    // Tests whether a folder was given, not its text, so an empty first argument also counts. The
    // first folder is kept when a second is refused.
    if (folder) {
        sink.err(format_text("Error: more than one game folder given: %s and %s\n", folder->c_str(),
                             argument));
        return false;
    }
    folder = std::string(argument);
    return true;
}

}  // namespace walsmith
