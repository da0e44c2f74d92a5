// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/working_folder.h"

namespace walsmith {

// Saves the current folder before changing it; if the change throws, no destructor runs and none
// is needed.
WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failure from throwing out of the destructor.
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace walsmith
