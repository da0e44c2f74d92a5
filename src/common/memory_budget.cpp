// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/memory_budget.h"

#include <algorithm>

#include "common/platform.h"

namespace walsmith {

uint64_t run_memory_budget() {
    constexpr uint64_t kLeast = uint64_t{1} << 30;
    // With 16 GiB of memory this gives 4 GiB; at 4 GiB or less, kLeast decides.
    return std::max(kLeast, physical_memory().value_or(0) / 4);
}

}  // namespace walsmith
