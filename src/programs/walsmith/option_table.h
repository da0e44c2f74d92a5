// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "programs/walsmith/run_options.h"

namespace walsmith {

class MessageSink;

// The converter's options, one row each in the order the help lists them: the parser, the
// help and the combination checks all read this table, so an option is one row.

// What an option is to the combination checks.
enum class OptionRole {
    conversion,  // how textures convert: the standalone modes refuse it
    palette,     // which palette: the standalone modes refuse it
    sources,     // which files are textures (-png): deleted mode reads it, the others refuse it
    deleted,     // deleted mode
    scan,        // a scan mode
    repair,      // the repair mode
    help,
    version,  // "--version", which the help, fixed as it is, does not list
};

struct WalsmithOption {
    // The arguments that name it, separated by spaces ("-h --help ? /? help").
    std::string_view names;
    // The help's two columns: the option as written ("-dither <N>"), then its text, whose
    // each "\n" starts a further line under the text; an empty `usage` is not listed.
    std::string_view usage;
    std::string_view help;
    OptionRole role;
    // A switch: what it sets, and the line it prints when given (or null).
    void (*set)(RunOptions& options) = nullptr;
    const char* message = nullptr;
    // An option with a number, the next argument: what it wants, as its errors say ("a numeric
    // value 1-100"), and what takes the value's leading digits (an exit status ends the run).
    const char* wanted = nullptr;
    std::optional<int> (*take)(int32_t number, RunOptions& options, MessageSink& sink) = nullptr;
    // A scan: the mode, and the refusal when a scan was asked for already.
    ScanMode scan = ScanMode::tga;
    const char* refusal = nullptr;
    // Whether the options hold it (the combination checks ask).
    bool (*given)(const RunOptions& options) = nullptr;

    // The parse loop steps over the value of an option with a number.
    bool takes_value = false;
};

// Every row, in the help's order.
std::span<const WalsmithOption> walsmith_options();

// The row one of whose names is `argument`, or null.
const WalsmithOption* find_walsmith_option(std::string_view argument);

// True when the options hold any option of `role`.
bool any_option_given(const RunOptions& options, OptionRole role);

}  // namespace walsmith
