#include "common/job_count.h"

#include <cstdlib>
#include <thread>

unsigned job_count() {
    if (const char* text = std::getenv("WALSMITH_JOBS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0) {
            return value > 256 ? 256u : static_cast<unsigned>(value);
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}
