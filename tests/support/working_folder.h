// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>

namespace walsmith {

// Makes `folder` the process's working folder for the guard's lifetime, then goes back.
// For code that resolves paths against the working folder; the tests of one executable
// must not run on several threads while a guard is alive.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace walsmith
