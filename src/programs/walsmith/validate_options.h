// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>

#include "programs/walsmith/run_options.h"

namespace walsmith {

class MessageSink;

// Checks the option combinations, with the roles of the option table (the standalone modes
// refuse every conversion and palette option); gives exit status 1 after one message when
// refused.
std::optional<int> validate_options(const RunOptions& options, MessageSink& sink);

}  // namespace walsmith
