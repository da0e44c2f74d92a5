// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>

#include "support/game_folder.h"

namespace walsmith {

// Running a program as another user. The build folder may lie below a folder that only its
// owner may enter (a clone in a folder made by `mktemp -d`), where another user cannot start
// the program; such a test runs a copy in a temporary folder that everyone may enter.
class ProgramCopy {
  public:
    explicit ProgramCopy(const std::string& program);
    const std::string& path() const { return path_; }

  private:
    TempFolder folder_;
    std::string path_;
};

// True when a process that `become` turns into another user may run `program` and write in
// `folder`. Asked in a child process, which `become` may end with a non-zero status.
bool other_user_reaches(void (*become)(), const std::string& program,
                        const std::filesystem::path& folder);

}  // namespace walsmith
