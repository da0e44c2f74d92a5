// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/message_sink.h"

#include <cstdio>

namespace walsmith {

// Sends message text to the process's streams, stamps it at line starts, or keeps it in memory and
// plays it back into another sink. Texts are handled by length, so a message may be part of a line
// or several lines. The stamping remembers, separately per stream, whether the last message ended
// its line.
void StdioSink::out(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void StdioSink::err(std::string_view text) {
    // Keep what went to standard output before an error in front of it on a shared terminal.
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void StdioSink::flush() {
    std::fflush(stdout);
    std::fflush(stderr);
}

std::string StampedSink::stamped(std::string_view text, bool& at_line_start) const {
    std::string lines;
    std::string stamp;
    while (!text.empty()) {
        if (at_line_start) {
            if (stamp.empty()) {
                stamp = stamp_();  // one time for the whole message
            }
            lines += stamp;
        }
        const size_t end = text.find('\n');
        const size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.append(text.substr(0, length));
        // For "a\nb" the first pass takes "a\n" and sets this true, the second takes "b" and sets
        // it false: the next message on that stream continues the line unstamped.
        at_line_start = end != std::string_view::npos;
        text.remove_prefix(length);
    }
    return lines;
}

void BufferSink::add(Stream stream, std::string_view text) {
    // Joining neighbours of one stream keeps the order across streams: out, out, err, out becomes
    // three entries.
    if (!messages_.empty() && messages_.back().first == stream) {
        messages_.back().second.append(text);
        return;
    }
    messages_.emplace_back(stream, std::string(text));
}

std::string BufferSink::text(Stream stream) const {
    std::string joined;
    for (const auto& [kind, text] : messages_) {
        if (kind == stream) {
            joined += text;
        }
    }
    return joined;
}

void BufferSink::replay(MessageSink& target) const {
    for (const auto& [kind, text] : messages_) {
        if (kind == Stream::out) {
            target.out(text);
        } else {
            target.err(text);
        }
    }
}

}  // namespace walsmith
