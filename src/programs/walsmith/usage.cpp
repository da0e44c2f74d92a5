// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/usage.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "programs/walsmith/option_table.h"

namespace walsmith {

namespace {

// The width of the help's option column, and where its text column starts.
constexpr int kOptionColumn = 22;
// Two leading spaces, the padded option column and the ": " after it: 2 + 22 + 2 = 26. It has to
// agree with the format string in option_lines, or further lines no longer start under the first.
constexpr int kTextColumn = 2 + kOptionColumn + 2;

constexpr const char* kFolderLines =
    "\n"
    "By default, the tool auto-detects the textures folder:\n"
    "      Kingpin   main/textures\n"
    "      Quake II  baseq2/textures\n"
    "If run inside kingpin/main or quake2/baseq2, it will look for the local 'textures' "
    "subfolder.\n"
    "If no textures folder is found, the tool exits with an error.\n";

// Lays out one row: the format string makes the first line, then the loop drops the text up to
// each newline and indents what follows. A help text of "A\nB" gives two lines, with 26 spaces
// before the B.
std::string option_lines(const WalsmithOption& option) {
    std::string_view help = option.help;
    const size_t first_end = help.find('\n');
    // Both columns get an explicit length because a string_view need not end in a null. A usage
    // longer than 22 characters is not cut; it pushes its text to the right.
    std::string lines = format_text(
        "  %-*.*s: %.*s\n", kOptionColumn, static_cast<int>(option.usage.size()),
        option.usage.data(), static_cast<int>(help.substr(0, first_end).size()), help.data());
    while (help.find('\n') != std::string_view::npos) {
        help.remove_prefix(help.find('\n') + 1);
        // On the last line find gives npos, and substr then takes all that is left.
        const std::string_view line = help.substr(0, help.find('\n'));
        lines += std::string(kTextColumn, ' ') + std::string(line) + "\n";
    }
    return lines;
}

}  // namespace

void print_usage(const std::string& program_name, const std::string& run_date, MessageSink& sink) {
    sink.out(format_text("Usage: %s [options] [directory]\n", program_name.c_str()));
    sink.out("If no directory is given, current directory is used.\n\n");
    std::string options = "Options:\n";
    for (const WalsmithOption& option : walsmith_options()) {
        if (!option.usage.empty()) {
            options += option_lines(option);
        }
    }
    sink.out(options + kFolderLines);
    sink.out(format_text("\nCreated by MILOR on %s\n", run_date.c_str()));
}

}  // namespace walsmith
