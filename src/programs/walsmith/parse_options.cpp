// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/parse_options.h"

#include <string_view>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "programs/command_line/command_line.h"
#include "programs/walsmith/option_table.h"
#include "programs/walsmith/usage.h"

namespace walsmith {

// Turns the argument list into RunOptions in two passes. The first gives the shared loop
// parse_arguments a callback for a table row, one for an unknown argument and one for an operand,
// and a callback that returns a number ends the run with that exit status. The second finds the
// folder, asking the same option table so that an option's value is not taken for it.
std::optional<int> parse_options(int argc, const char* const* argv, const std::string& run_date,
                                 RunOptions& options, MessageSink& sink) {
    const std::string invocation = program_name(argc, argv, "");
    const auto take = [&](const WalsmithOption& option, const char* value) -> std::optional<int> {
        if (option.role == OptionRole::help) {
            print_usage(invocation, run_date, sink);
            return 0;
        }
        if (option.role == OptionRole::version) {
            print_program_version("walsmith", sink);
            return 0;
        }
        if (option.role == OptionRole::scan) {
            // A second scan option is refused even when it asks for the same mode again, with the
            // refusal of the row given second.
            if (options.scan) {
                sink.err(option.refusal);
                return 1;
            }
            options.scan = option.scan;
            return std::nullopt;
        }
        if (option.takes_value) {
            // A value that option_number turns down gives status 1; a number it accepts can still
            // end the run through the row's own `take`.
            const auto number = option_number(option.names, value, option.wanted, sink);
            return number ? option.take(*number, options, sink) : 1;
        }
        option.set(options);
        if (option.message != nullptr) {
            sink.out(option.message);
        }
        return std::nullopt;
    };
    const auto unknown = [&](const char* argument) -> std::optional<int> {
        report_unknown_option(invocation, argument, sink);
        return 1;
    };
    // The folder is found by the second pass.
    const auto operand = [](const char*) -> std::optional<int> { return std::nullopt; };
    return parse_arguments(argc, argv, find_walsmith_option, take, unknown, operand);
}

std::optional<int> find_folder_argument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // With `-dither 50 maps`, i is 1 at the option and the extra step passes over the 50, so 3
        // is returned; without it the 50 would be taken for the folder.
        if (const WalsmithOption* option = find_walsmith_option(arg);
            option != nullptr && option->takes_value) {
            ++i;
        } else if (arg.empty() || arg[0] != '-') {
            // An empty argument counts as a folder, and testing for it first keeps arg[0] off an
            // empty view.
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace walsmith
