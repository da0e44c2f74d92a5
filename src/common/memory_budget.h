// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace walsmith {

// The memory that the workers of a run may hold at once for the pictures they work on. A job
// takes a share of it, what its file's header says the job needs, before it reads the rest of
// the file, and gives it back when done; it waits while the others hold too much. A job that
// needs more than the whole budget waits until no other holds any and then runs alone. So
// the run holds about the budget at most, or its largest single job's need where that is
// more, whatever its files declare: large pictures wait for one another. What each job
// computes, and so every output, stays as it is; only when the jobs run changes.
class MemoryBudget {
  public:
    explicit MemoryBudget(uint64_t bytes) : total_(bytes < 1 ? 1 : bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // A share held until it goes.
    class Share {
      public:
        Share() = default;
        Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
            other.budget_ = nullptr;
        }
        Share& operator=(Share&& other) noexcept {
            if (this != &other) {
                give_back();
                budget_ = other.budget_;
                bytes_ = other.bytes_;
                other.budget_ = nullptr;
            }
            return *this;
        }
        ~Share() { give_back(); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        uint64_t bytes() const { return budget_ != nullptr ? bytes_ : 0; }

      private:
        friend class MemoryBudget;
        Share(MemoryBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        void give_back() {
            if (budget_ != nullptr) {
                budget_->give_back(bytes_);
                budget_ = nullptr;
            }
        }
        MemoryBudget* budget_ = nullptr;
        uint64_t bytes_ = 0;
    };

    // Waits until `bytes` (at most the whole budget) can be held with what the others hold.
    Share take(uint64_t bytes) {
        const uint64_t share = bytes < total_ ? bytes : total_;
        std::unique_lock lock(mutex_);
        given_back_.wait(lock, [&] { return held_ + share <= total_; });
        held_ += share;
        return Share(this, share);
    }

    uint64_t total() const { return total_; }

  private:
    void give_back(uint64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            held_ -= bytes;
        }
        given_back_.notify_all();
    }

    const uint64_t total_;
    std::mutex mutex_;
    std::condition_variable given_back_;
    uint64_t held_ = 0;
};

// The budget of a run on this machine: a quarter of its physical memory, at least 1 GiB
// (which is also taken where the system does not tell its memory).
uint64_t run_memory_budget();

}  // namespace walsmith
