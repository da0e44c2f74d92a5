// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <chrono>

namespace walsmith {

// The user's request that a run which stays on (the watch modes) end: Ctrl+C, on POSIX also
// SIGTERM and SIGHUP (its terminal closed), on Windows also Ctrl+Break and its console window
// closing. While a StopRequests lives these no longer end the process on the spot: the run
// ends when it next asks, after the file at hand, so that none is left half-written. One at a
// time in a process: a signal handler, like the console's control handler, can only note the
// request where the whole process sees it. Implemented per platform (platform_*.cpp).
class StopRequests {
  public:
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    bool requested() const;
    // Waits for `timeout`, or until a stop is requested if that comes first; true when one is.
    bool wait(std::chrono::milliseconds timeout) const;
};

}  // namespace walsmith
