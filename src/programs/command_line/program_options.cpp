// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/command_line/program_options.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/palette/palette_choice.h"

namespace walsmith {

void print_program_usage(const std::string& program_name, const ProgramCommand& command,
                         MessageSink& sink) {
    sink.out(format_text("Usage: %s [options] [directory]\n", program_name.c_str()));
    sink.out(command.usage);
}

void print_program_version(const ProgramCommand& command, MessageSink& sink) {
    sink.out(format_text("%s %s\n", command.name, WALSMITH_VERSION));
}

std::optional<int> parse_program_options(int argc, const char* const* argv,
                                         const ProgramCommand& command,
                                         std::span<const ProgramSwitch> switches,
                                         ProgramOptions& options, MessageSink& sink) {
    const std::string program_name = argc > 0 ? argv[0] : command.name;
    options.output = command.default_output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            print_program_usage(program_name, command, sink);
            return 0;
        }
        if (arg == "--version") {
            print_program_version(command, sink);
            return 0;
        }
        bool* program_flag = nullptr;
        for (const ProgramSwitch& program_switch : switches) {
            if (arg == program_switch.name) {
                program_flag = program_switch.flag;
            }
        }
        if (program_flag != nullptr) {
            *program_flag = true;
        } else if (arg == "-q2palette") {
            options.q2palette = true;
        } else if (arg == "-kppalette") {
            options.kppalette = true;
        } else if (arg == "-o") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                sink.err("Error: -o requires an output folder.\n");
                return 1;
            }
            options.output = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            report_unknown_program_option(program_name, argv[i], sink);
            return 1;
        } else if (!take_folder_argument(argv[i], options.folder_argument, sink)) {
            return 1;
        }
    }
    return std::nullopt;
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
    if (folder) {
        sink.err(format_text("Error: more than one game folder given: %s and %s\n", folder->c_str(),
                             argument));
        return false;
    }
    folder = std::string(argument);
    return true;
}

bool one_palette_option(const ProgramOptions& options, MessageSink& sink) {
    if (options.q2palette && options.kppalette) {
        sink.err(kPaletteClashText);
        return false;
    }
    return true;
}

}  // namespace walsmith
