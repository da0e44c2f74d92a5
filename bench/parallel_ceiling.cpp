// How much faster this machine runs N threads of independent CPU-bound work than one thread
// running all of it: the most any parallel program can gain here. On a shared or virtual
// machine it can be far below N, which bench/run reports beside the tool's own figure.
//
//     walsmith_bench_ceiling WORKERS MILLISECONDS
//
// finds how much work one thread does in MILLISECONDS, then prints the best of three times
// of one thread doing it all and of WORKERS threads doing an equal share each, in ms.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "palette/nearest_color.h"

namespace {

using Clock = std::chrono::steady_clock;

// Full palette searches of pseudo-random colours: arithmetic in the first-level cache, no
// memory shared between threads.
uint32_t search(uint64_t count, uint32_t seed) {
    uint32_t state = seed;
    uint32_t sum = 0;
    for (uint64_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        sum += nearest_palette_index(static_cast<int>(state >> 24),
                                     static_cast<int>(state >> 16) & 255,
                                     static_cast<int>(state >> 8) & 255, builtin_q2_palette);
    }
    return sum;
}

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Threads are started inside the timing, as a parallel run starts its workers.
double timed_on_threads(unsigned threads, uint64_t units) {
    std::vector<uint32_t> sums(threads);
    const auto start = Clock::now();
    {
        std::vector<std::jthread> running;
        for (unsigned t = 1; t < threads; ++t) {
            running.emplace_back(
                [&sums, t, units, threads] { sums[t] = search(units / threads, t); });
        }
        sums[0] = search(units / threads, 0);
    }
    const double elapsed = milliseconds_since(start);
    // The sums are used, so the searches cannot be left out.
    volatile uint32_t total = 0;
    for (const uint32_t sum : sums) {
        total = total + sum;
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: walsmith_bench_ceiling WORKERS MILLISECONDS\n");
        return 2;
    }
    const auto workers = static_cast<unsigned>(std::max(1L, std::strtol(argv[1], nullptr, 10)));
    const double budget = std::max(1.0, std::strtod(argv[2], nullptr));
    uint64_t units = 0;
    const auto start = Clock::now();
    while (milliseconds_since(start) < budget) {
        search(10000, 7);
        units += 10000;
    }
    units = units / workers * workers;
    double one = 1e300;
    double many = 1e300;
    for (int repeat = 0; repeat < 3; ++repeat) {
        one = std::min(one, timed_on_threads(1, units));
        many = std::min(many, timed_on_threads(workers, units));
    }
    std::printf("%.3f %.3f\n", one, many);
    return 0;
}
