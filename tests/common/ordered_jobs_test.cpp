// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/ordered_jobs.h"

#include <atomic>
#include <chrono>
#include <random>

#include <gtest/gtest.h>

using namespace walsmith;

TEST(OrderedJobs, DeliversInSubmissionOrderWhateverTheFinishingOrder) {
    for (const unsigned workers : {1u, 2u, 8u}) {
        SCOPED_TRACE(workers);
        std::vector<int> delivered;
        std::atomic<int> running{0};
        std::atomic<int> most_running{0};
        {
            // The callback appends without a lock, so deliveries must not overlap. Nothing calls
            // finish here: leaving the block has to deliver what is still pending before the
            // vector is checked.
            OrderedJobs<int> jobs(workers, 4, [&](int& value) { delivered.push_back(value); });
            // A fixed seed gives the same pauses, 0 to 299 microseconds, in each run.
            std::mt19937 random(7);
            for (int i = 0; i < 200; ++i) {
                const int pause = static_cast<int>(random() % 300);
                jobs.submit([i, pause, &running, &most_running] {
                    const int now = ++running;
                    int seen = most_running.load();
                    // Raises the recorded maximum without a lock. A failed exchange reloads
                    // `seen`, so the loop ends once the maximum is at least `now`.
                    while (now > seen && !most_running.compare_exchange_weak(seen, now)) {
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(pause));
                    --running;
                    return i;
                });
            }
            // A ready value needs no worker, yet it must still wait its turn behind jobs 0 to 199.
            jobs.submit_done(200);
        }
        ASSERT_EQ(delivered.size(), 201u);
        for (int i = 0; i <= 200; ++i) {
            EXPECT_EQ(delivered[i], i);
        }
        // No more than `max_pending` jobs are ever outstanding.
        EXPECT_LE(most_running.load(), 4);
    }
}

TEST(OrderedJobs, WaitForDeliversUpToTheTicket) {
    std::vector<int> delivered;
    OrderedJobs<int> jobs(4, 16, [&](int& value) { delivered.push_back(value); });
    const size_t first = jobs.submit([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    });
    jobs.submit([] { return 2; });
    jobs.wait_for(first);
    // At least one, since the second job may have been delivered as well by now. It never comes
    // first, though the first job sleeps.
    ASSERT_GE(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], 1);
    jobs.finish();
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
}
