// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>

namespace walsmith {

// How much memory a run over a few tiny files may take beyond what it starts with.
inline constexpr uint64_t kMemoryAllowance = uint64_t{512} << 20;

// The largest resident size a child may reach while it reads a few tiny hostile files:
// a sound run takes some tens of MiB (more under the sanitizers), a reader that trusted
// a 65535 x 65535 header would take gigabytes.
inline constexpr uint64_t kResidentCeiling = uint64_t{256} << 20;

// True when this build runs under AddressSanitizer or ThreadSanitizer (so does the tool:
// both are built alike).
bool under_sanitizer();

// For run_tool's setup hook: the tool may not get more than kMemoryAllowance. Without
// a sanitizer its address space is limited (RLIMIT_AS), so an allocation by a header's
// claim fails. The sanitizers reserve terabytes of address space when they start, which
// no such limit allows; there the largest single allocation is capped instead, and a larger
// request aborts the tool with a report.
void limit_tool_memory();

// The largest resident size of any child this process has waited for, in bytes.
uint64_t peak_child_resident();

struct LimitedRun {
    int status = -1;        // the child's exit status, or 128 + signal
    uint64_t resident = 0;  // its largest resident size in bytes
};

// Runs `body(folder)` in a forked child whose address space may grow by at most kMemoryAllowance
// beyond what it has at the fork (this works under AddressSanitizer too, whose reservations
// are already made), and gives its exit status and largest resident size.
LimitedRun run_with_memory_limit(int (*body)(const std::filesystem::path&),
                                 const std::filesystem::path& folder);

}  // namespace walsmith
