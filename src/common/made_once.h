// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <mutex>

namespace walsmith {

// A value made on first use by whichever thread needs it first; the others that need it
// meanwhile wait for it, and every later use costs one load. If making it throws, nothing is
// kept and the next use tries again.
template <typename T>
class MadeOnce {
  public:
    template <typename Make>
    const T& get(Make make) {
        if (!ready_.load(std::memory_order_acquire)) {
            std::lock_guard lock(mutex_);
            if (!ready_.load(std::memory_order_relaxed)) {
                value_ = make();
                ready_.store(true, std::memory_order_release);
            }
        }
        return value_;
    }

  private:
    std::atomic<bool> ready_{false};
    std::mutex mutex_;
    T value_{};
};

}  // namespace walsmith
