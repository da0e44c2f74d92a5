// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "common/job_count.h"

namespace walsmith {

class MessageSink;

// The three read-only scans over the whole game folder.
enum class ScanMode { tga, ini, alpha };

// One scan of `rootpath`; the alpha scan analyses images on `jobs` workers. Gives the exit
// status.
int run_scan(ScanMode mode, const JobCount& jobs, const std::string& rootpath, MessageSink& sink);

}  // namespace walsmith
