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

// From the environment variable's text (null when it is unset).
JobCount job_count_from(const char* text) {
    JobCount jobs;
    if (text != nullptr) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it, so an older error would make a good
        // value look bad.
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number in range: "", "8x", "0" and "257" are refused, and the
        // core count is used instead.
        if (end != text && *end == '\0' && errno == 0 && value > 0 && value <= kMostJobs) {
            jobs.workers = static_cast<unsigned>(value);
            return jobs;
        }
        jobs.ignored = text;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // The library gives 0 when it cannot tell the number of cores; one worker is the least.
    jobs.workers = cores == 0 ? 1 : cores;
    return jobs;
}

}  // namespace

JobCount read_job_count() {
    return job_count_from(std::getenv("WALSMITH_JOBS"));
}

unsigned start_workers(const JobCount& jobs, MessageSink& sink) {
    // The refused text was kept until now because reading the count has no sink to warn through.
    if (jobs.ignored) {
        sink.err(format_text("Warning: ignoring invalid WALSMITH_JOBS value '%s'\n",
                             jobs.ignored->c_str()));
    }
    return jobs.workers;
}

}  // namespace walsmith
