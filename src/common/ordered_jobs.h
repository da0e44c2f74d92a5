// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "common/platform.h"

namespace walsmith {

// Runs jobs on a pool of worker threads and hands their results back, on the thread that
// submitted them, strictly in submission order: whatever the jobs do in parallel, the
// caller sees them finish one after another as a sequential loop would. At most
// `max_pending` results wait to be delivered, which bounds the memory of a run.
// With one worker no thread is started and every job runs inside `submit`.
template <typename Result>
class OrderedJobs {
  public:
    using Deliver = std::function<void(Result&)>;

    OrderedJobs(unsigned workers, size_t max_pending, Deliver deliver)
        : max_pending_(max_pending < 1 ? 1 : max_pending), deliver_(std::move(deliver)) {
        // One worker too: a fresh mapping per image costs page faults for every texture.
        keep_freed_memory_for_reuse();
        if (workers > 1) {
            for (unsigned i = 0; i < workers; ++i) {
                threads_.emplace_back([this] { work(); });
            }
        }
    }

    ~OrderedJobs() {
        finish();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;

    // Queues a job and gives its ticket; first delivers what is ready, and waits while
    // too many results are outstanding. Waiting jobs start heaviest first (by `weight`,
    // then in order), so that a long job queued late does not finish alone at the end;
    // the results are delivered in order all the same.
    size_t submit(std::function<Result()> job, uint64_t weight = 0) {
        if (threads_.empty()) {
            Result result = job();
            deliver_(result);
            ++delivered_;
            return next_ticket_++;
        }
        std::unique_lock lock(mutex_);
        while (next_ticket_ - delivered_ >= max_pending_) {
            deliver_front(lock);
        }
        const size_t ticket = next_ticket_++;
        slots_.emplace_back();
        queue_.push_back(Queued{weight, ticket, std::move(job)});
        std::push_heap(queue_.begin(), queue_.end(), lighter);
        lock.unlock();
        work_ready_.notify_one();
        lock.lock();
        deliver_ready(lock);
        return ticket;
    }

    // Queues a result that needs no work, in its place in the order.
    size_t submit_done(Result result) {
        return submit([value = std::move(result)]() mutable { return std::move(value); });
    }

    // Returns once the job with `ticket` (and every earlier one) has been delivered.
    void wait_for(size_t ticket) {
        std::unique_lock lock(mutex_);
        while (delivered_ <= ticket && delivered_ < next_ticket_) {
            deliver_front(lock);
        }
    }

    // Delivers every job submitted so far.
    void finish() {
        if (next_ticket_ > 0) {
            wait_for(next_ticket_ - 1);
        }
    }

  private:
    // Waits for the oldest undelivered job and delivers it (with the lock released).
    void deliver_front(std::unique_lock<std::mutex>& lock) {
        job_done_.wait(lock, [this] { return slots_.front().has_value(); });
        Result result = std::move(*slots_.front());
        slots_.pop_front();
        ++delivered_;
        lock.unlock();
        deliver_(result);
        lock.lock();
    }

    void deliver_ready(std::unique_lock<std::mutex>& lock) {
        while (!slots_.empty() && slots_.front().has_value()) {
            deliver_front(lock);
        }
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            std::pop_heap(queue_.begin(), queue_.end(), lighter);
            Queued next = std::move(queue_.back());
            queue_.pop_back();
            const size_t ticket = next.ticket;
            auto job = std::move(next.job);
            lock.unlock();
            Result result = job();
            lock.lock();
            slots_[ticket - delivered_] = std::move(result);
            job_done_.notify_all();
        }
    }

    const size_t max_pending_;
    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable job_done_;
    std::deque<std::optional<Result>> slots_;  // results of tickets delivered_ .. next_ticket_-1
    struct Queued {
        uint64_t weight;
        size_t ticket;
        std::function<Result()> job;
    };
    // Orders the heap of waiting jobs: the heaviest, and of equal ones the earliest, on top.
    static bool lighter(const Queued& a, const Queued& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.ticket > b.ticket;
    }
    std::vector<Queued> queue_;
    size_t next_ticket_ = 0;
    size_t delivered_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// How many results per worker may wait for delivery. Only a running job holds an image; a
// finished one holds its messages alone, so a long job at the head of the order can be
// waited for while the other workers go on far ahead of it.
inline constexpr size_t kResultsPerWorker = 64;

}  // namespace walsmith
