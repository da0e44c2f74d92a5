// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace walsmith {

// A full disk for the tests of failed writes: a tmpfs of `bytes` mounted over `folder` for
// as long as the object lives. Only the superuser may mount one (CI runs the tests as root);
// elsewhere nothing is mounted and `mounted()` says so, for the test to skip. It is mounted
// where every process sees it, Wine's server included.
class SmallDisk {
  public:
    SmallDisk(const std::filesystem::path& folder, size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Takes up what room is left with a file of `name`, so that the next write fails with
    // ENOSPC.
    void fill(const std::string& name) const;

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// For run_tool's setup hook: gives up the permission override of a process run as root, so
// that permission bits apply to the tool as to any other user.
void drop_permission_override();

}  // namespace walsmith
