// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace walsmith {

class MessageSink;

// The number of worker threads: WALSMITH_JOBS when it holds a number from 1 to 256, else the
// machine's hardware concurrency, after a warning on `sink` when WALSMITH_JOBS is set to
// anything else.
unsigned job_count(MessageSink& sink);

}  // namespace walsmith
