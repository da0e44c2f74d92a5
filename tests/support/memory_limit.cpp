// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/memory_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace walsmith {

namespace {

// The process's current address-space size, from /proc/self/statm (in pages).
uint64_t address_space_now() {
    // The first number in statm is the total program size. If the file cannot be opened or parsed,
    // the result is 0 bytes.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%llu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void limit_address_space(uint64_t bytes) {
    // The soft and hard limits are set alike, so an unprivileged process cannot raise its limit
    // again.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
}

}  // namespace

// GCC defines the __SANITIZE_ macros, while Clang answers through __has_feature. The nested #if is
// needed because a preprocessor without __has_feature could not parse the call as part of one
// condition.
bool under_sanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

void limit_tool_memory() {
    if (!under_sanitizer()) {
        limit_address_space(kMemoryAllowance);
        return;
    }
    for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* given = std::getenv(name);
        // Options already in the environment are kept, and the cap is added after a colon.
        std::string options = given != nullptr ? std::string(given) + ":" : std::string();
        // The shift turns bytes into MiB, so the allowance is written as 512.
        options += "max_allocation_size_mb=" + std::to_string(kMemoryAllowance >> 20);
        setenv(name, options.c_str(), 1);
    }
}

uint64_t peak_child_resident() {
    // This is a maximum over the children waited for, so it never falls: a small child after a
    // large one leaves it unchanged.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // reported in KiB
}

LimitedRun run_with_memory_limit(int (*body)(const std::filesystem::path&),
                                 const std::filesystem::path& folder) {
    // Without this flush the child would inherit the parent's buffered output and print it again
    // at its own fflush.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        limit_address_space(address_space_now() + kMemoryAllowance);
        const int status = body(folder);
        // _exit does not flush stdio, so output of the body still in a buffer would be lost.
        std::fflush(nullptr);
        _exit(status);
    }
    LimitedRun run;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, unlike peak_child_resident. If the fork or the
    // wait fails, run keeps its status of -1 and resident size of 0.
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        // A child ended by SIGKILL, signal 9, gives 137.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.resident = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    }
    return run;
}

}  // namespace walsmith
