// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/job_count.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {
constexpr long kMostJobs = 256;
}  // namespace

unsigned job_count(MessageSink& sink) {
    if (const char* text = std::getenv("WALSMITH_JOBS")) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && errno == 0 && value > 0 && value <= kMostJobs) {
            return static_cast<unsigned>(value);
        }
        sink.err(format_text("Warning: ignoring invalid WALSMITH_JOBS value '%s'\n", text));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

}  // namespace walsmith
