#pragma once

#include <optional>
#include <string>

class MessageSink;

// The preview's command line, filled once and read-only afterwards.
struct PreviewOptions {
    bool q2palette = false;
    bool kppalette = false;
    std::string output = "walsmith-preview";
    std::optional<std::string> folder_argument;
};

// Fills `options`. Gives an exit status when the run ends here (0 after help, 1 after an
// error, with its message printed).
std::optional<int> parse_preview_options(int argc, const char* const* argv, PreviewOptions& options,
                                         MessageSink& sink);

void print_preview_usage(const std::string& program_name, MessageSink& sink);
