// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/memory_budget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/ordered_jobs.h"

using namespace walsmith;

// Jobs on many workers, each taking a share of its own size: what they hold at once never
// passes the budget, a job larger than it runs alone, and the results come in order.
TEST(MemoryBudget, WorkersTogetherStayWithinIt) {
    constexpr uint64_t kBudget = 1000;
    MemoryBudget budget(kBudget);
    std::atomic<uint64_t> held{0};
    std::atomic<uint64_t> most_held{0};
    std::atomic<int> alone_with_others{0};
    std::vector<int> delivered;
    {
        OrderedJobs<int> jobs(8, 64, [&](int& value) { delivered.push_back(value); });
        std::mt19937 random(11);
        for (int i = 0; i < 300; ++i) {
            // Now and then one needs more than the whole budget.
            const uint64_t need = i % 37 == 5 ? 5000 : random() % 400 + 1;
            jobs.submit([i, need, &budget, &held, &most_held, &alone_with_others] {
                const MemoryBudget::Share share = budget.take(need);
                EXPECT_EQ(share.bytes(), std::min(need, budget.total()));
                const uint64_t now = held += share.bytes();
                uint64_t seen = most_held.load();
                while (now > seen && !most_held.compare_exchange_weak(seen, now)) {
                }
                if (need > budget.total() && now != share.bytes()) {
                    ++alone_with_others;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                held -= share.bytes();
                return i;
            });
        }
    }
    EXPECT_LE(most_held.load(), kBudget);
    EXPECT_EQ(alone_with_others.load(), 0);
    ASSERT_EQ(delivered.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(delivered[i], i);
    }
}

// A share is given back once, by whichever holder it has moved to last.
TEST(MemoryBudget, AShareMovesAndGoesBackOnce) {
    MemoryBudget budget(100);
    MemoryBudget::Share kept;
    EXPECT_EQ(kept.bytes(), 0u);
    {
        MemoryBudget::Share first = budget.take(60);
        kept = std::move(first);
        EXPECT_EQ(first.bytes(), 0u);
    }
    EXPECT_EQ(kept.bytes(), 60u);
    // 40 remain; a larger share waits until the kept one goes.
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        const MemoryBudget::Share share = budget.take(50);
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken.load());
    kept = MemoryBudget::Share();
    waiter.join();
    EXPECT_TRUE(taken.load());
    const MemoryBudget::Share whole = budget.take(100);
    EXPECT_EQ(whole.bytes(), 100u);
}
