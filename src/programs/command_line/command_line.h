// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace walsmith {

class MessageSink;

// The one loop over a program's arguments, in order. `find(argument)` gives the option the
// argument names, or null; an option whose `takes_value` is set is given the next argument as
// its value (null when there is none), which the loop then steps over whatever it holds. Any
// other argument that starts with "-" is an unknown option, and the rest are operands (the
// game folder). `take(option, value)`, `unknown(argument)` and `operand(argument)` each give
// an exit status when the run ends there, which the loop gives back at once.
template <typename Find, typename Take, typename Unknown, typename Operand>
std::optional<int> parse_arguments(int argc, const char* const* argv, const Find& find,
                                   const Take& take, const Unknown& unknown,
                                   const Operand& operand) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (const auto* option = find(argument)) {
            const char* value = option->takes_value && i + 1 < argc ? argv[i + 1] : nullptr;
            if (auto status = take(*option, value)) {
                return status;
            }
            if (option->takes_value) {
                ++i;
            }
        } else if (!argument.empty() && argument[0] == '-') {
            if (auto status = unknown(argv[i])) {
                return status;
            }
        } else if (auto status = operand(argv[i])) {
            return status;
        }
    }
    return std::nullopt;
}

// What a program's command line needs to know of it.
struct ProgramCommand {
    const char* name;            // shown when the invocation name is missing
    const char* usage;           // the help's text after its "Usage:" line
    const char* default_output;  // the output folder without "-o"
};

// An option of a companion program's command line: the argument that names it, whether the
// next argument is its value, and what takes it (an exit status ends the run). An option
// with a value says what it wants ("an output folder"), for the error when it has none.
struct ProgramOption {
    std::string_view name;
    bool takes_value = false;
    std::function<std::optional<int>(const char* value)> take;
    const char* wanted = nullptr;
};

// An option that only sets `flag`.
ProgramOption switch_option(std::string_view name, bool& flag);

// An option whose value is the next argument, which `take` gets (never null or empty).
ProgramOption value_option(std::string_view name, const char* wanted,
                           std::function<std::optional<int>(const char* value)> take);

// An option whose value is a number, the next argument's leading digits, which `take` gets.
ProgramOption number_option(std::string_view name, const char* wanted,
                            std::function<std::optional<int>(int32_t number)> take, int failure,
                            MessageSink& sink);

// The loop above over a companion's options, after the help and version options every companion
// has (each ends the run with status 0); an option with a value that has none, or an empty one,
// gets the missing-value error (report_missing_value), an unknown option gets the companions' two
// lines, and either ends the run with `failure`; an operand is the game folder.
std::optional<int> parse_program_arguments(int argc, const char* const* argv,
                                           const ProgramCommand& command,
                                           std::span<const ProgramOption> options,
                                           std::optional<std::string>& folder_argument, int failure,
                                           MessageSink& sink);

// The invocation name, or the program's own when there is none.
std::string program_name(int argc, const char* const* argv, const char* name);

void print_program_usage(const std::string& program_name, const ProgramCommand& command,
                         MessageSink& sink);

// "<program> <version>", the program named as it ships (`name`) whatever the invocation name.
void print_program_version(const char* name, MessageSink& sink);

// Every program's error for an option without the value it wants: "Error: <option> requires
// <wanted>.".
void report_missing_value(std::string_view option, const char* wanted, MessageSink& sink);

// The leading number of the value after `option`, as every program reads one: a number too
// large for 32 bits saturates. Nothing after the error line when there is no value (the
// missing-value error) or it does not start with a digit ("..., got '<value>'.").
std::optional<int32_t> option_number(std::string_view option, const char* value, const char* wanted,
                                     MessageSink& sink);

// The converter's two lines for an option it does not know.
void report_unknown_option(const std::string& program_name, const char* option, MessageSink& sink);

// The companions' two lines for it: an "Error:" line, then where the options are listed.
void report_unknown_program_option(const std::string& program_name, const char* option,
                                   MessageSink& sink);

// Takes `argument` as the game folder; false after the error when one was given already.
bool take_folder_argument(const char* argument, std::optional<std::string>& folder,
                          MessageSink& sink);

}  // namespace walsmith
