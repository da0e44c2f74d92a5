// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace walsmith {

class StopRequests;

// The system's notices that something changed in a tree: on Linux one per folder added (so a
// watch adds each folder it lists), on Windows one for the whole tree below the root. They are
// a hint to look now, never the only way a watch looks: network drives, and a Windows folder
// seen from WSL, send none, and a folder the system cannot follow (too many watches) sends
// none either. Implemented per platform (platform_*.cpp).
class ChangeNotices {
  public:
    explicit ChangeNotices(const std::string& root);
    ~ChangeNotices();
    ChangeNotices(const ChangeNotices&) = delete;
    ChangeNotices& operator=(const ChangeNotices&) = delete;

    // Follows changes in `folder` too, where the system follows one folder at a time.
    void add_folder(const std::string& folder);

    // What ended a wait.
    enum class Wake { timeout, stop, change };
    // Waits for `timeout`, a stop request or a notice, whichever comes first; a notice's
    // record is taken, so the next wait waits for the next change.
    Wake wait(const StopRequests& stop, std::chrono::milliseconds timeout);

  private:
    intptr_t handle_ = -1;  // the inotify descriptor, or the notification's handle
};

}  // namespace walsmith
