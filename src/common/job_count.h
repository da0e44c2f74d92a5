// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

namespace walsmith {

class MessageSink;

// How many worker threads a run is asked for, read once by a program from WALSMITH_JOBS: a
// number from 1 to 256, else the machine's hardware concurrency. A WALSMITH_JOBS that names no
// such number is kept to be warned of when the run starts its workers.
struct JobCount {
    unsigned workers = 1;
    std::optional<std::string> ignored;  // the WALSMITH_JOBS text that named no count
};

// From the environment.
JobCount read_job_count();

// The workers to start, after the warning on `sink` of an ignored WALSMITH_JOBS.
unsigned start_workers(const JobCount& jobs, MessageSink& sink);

}  // namespace walsmith
