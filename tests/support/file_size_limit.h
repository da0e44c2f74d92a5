// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/resource.h>

#include <filesystem>

namespace walsmith {

// Runs `body` in a forked child whose files may not grow past `limit` bytes (SIGXFSZ
// ignored, so a write past the limit fails with EFBIG) and gives the child's exit
// status, or -1 when it did not exit normally.
int run_with_file_size_limit(rlim_t limit, int (*body)(const std::filesystem::path&),
                             const std::filesystem::path& folder);

}  // namespace walsmith
