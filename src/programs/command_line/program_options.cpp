// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/command_line/program_options.h"

#include <vector>

#include "common/message_sink.h"
#include "core/palette/palette_choice.h"

namespace walsmith {

namespace {

std::optional<int> set(bool& flag) {
    flag = true;
    return std::nullopt;
}

}  // namespace

std::optional<int> parse_program_options(int argc, const char* const* argv,
                                         const ProgramCommand& command,
                                         std::span<const ProgramSwitch> switches,
                                         ProgramOptions& options, MessageSink& sink) {
    const std::string name = program_name(argc, argv, command.name);
    options.output = command.default_output;
    const auto help = [&](const char*) -> std::optional<int> {
        print_program_usage(name, command, sink);
        return 0;
    };
    std::vector<ProgramOption> rows = {
        {"-h", false, help},
        {"--help", false, help},
        {"--version", false,
         [&](const char*) -> std::optional<int> {
             print_program_version(command, sink);
             return 0;
         }},
    };
    for (const ProgramSwitch& program_switch : switches) {
        rows.push_back({program_switch.name, false,
                        [flag = program_switch.flag](const char*) { return set(*flag); }});
    }
    rows.push_back({"-q2palette", false, [&](const char*) { return set(options.q2palette); }});
    rows.push_back({"-kppalette", false, [&](const char*) { return set(options.kppalette); }});
    rows.push_back({"-o", true, [&](const char* value) -> std::optional<int> {
                        if (value == nullptr || value[0] == '\0') {
                            sink.err("Error: -o requires an output folder.\n");
                            return 1;
                        }
                        options.output = value;
                        return std::nullopt;
                    }});
    return parse_program_arguments(argc, argv, rows, options.folder_argument, 1, sink);
}

bool one_palette_option(const ProgramOptions& options, MessageSink& sink) {
    if (options.q2palette && options.kppalette) {
        sink.err(kPaletteClashText);
        return false;
    }
    return true;
}

std::optional<std::string> companion_game_folder(const ProgramOptions& options, GameFolderSign sign,
                                                 MessageSink& sink) {
    auto rootpath = settle_rootpath(options.folder_argument, sink, sign);
    if (!rootpath || !one_palette_option(options, sink)) {
        return std::nullopt;
    }
    return rootpath;
}

}  // namespace walsmith
