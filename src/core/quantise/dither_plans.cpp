// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/dither_plans.h"

#include <bit>

namespace walsmith {

namespace {

// Makes mix plans and their simulated looks on demand and shares them between threads. Slots and
// tables start as null pointers and are set once, so readers need no lock afterwards. plan()
// settles a race by compare-exchange, while look() allocates its table under a mutex and fills it
// value by value from plan(). Returned plans live until the destructor, which must not overlap any
// other use.
size_t rule_index(MixRule rule) {
    return rule == MixRule::perceptual ? 0 : 1;
}

}  // namespace

DitherPlans::DitherPlans(const Palette& palette) : palette_(palette) {
    for (auto& plans : plans_) {
        plans = std::make_unique<std::atomic<const MixPlan*>[]>(kCells);
    }
}

DitherPlans::~DitherPlans() {
    for (auto& plans : plans_) {
        for (size_t cell = 0; cell < kCells; ++cell) {
            delete plans[cell].load(std::memory_order_relaxed);
        }
    }
    for (auto& looks : looks_) {
        delete looks.load(std::memory_order_relaxed);
    }
}

const MixPlan& DitherPlans::plan(MixRule rule, size_t cell, uint8_t own) const {
    std::atomic<const MixPlan*>& slot = plans_[rule_index(rule)][cell];
    const MixPlan* made = slot.load(std::memory_order_acquire);
    if (made != nullptr) [[likely]] {
        return *made;
    }
    const auto centre = centre_of(cell);
    // Made without a lock, so several threads may work out the same plan at once.
    auto fresh = std::make_unique<const MixPlan>(
        plan_mix(palette_, centre[0], centre[1], centre[2], rule, own));
    const MixPlan* expected = nullptr;
    // Ownership passes to the slot only on success. On failure `expected` holds the other thread's
    // plan, and `fresh` frees this one.
    if (slot.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) {
        return *fresh.release();
    }
    return *expected;
}

double DitherPlans::look(MixRule rule, size_t cell, uint8_t own, int strength) const {
    // Strength 50 lands at 50 for the perceptual rule and at 151 for RGB.
    std::atomic<Looks*>& table = looks_[rule_index(rule) * 101 + static_cast<size_t>(strength)];
    Looks* looks = table.load(std::memory_order_acquire);
    if (looks == nullptr) [[unlikely]] {
        std::lock_guard lock(looks_made_);
        // Another thread may have made the table while this one waited for the mutex.
        looks = table.load(std::memory_order_relaxed);
        if (looks == nullptr) {
            looks = new Looks;
            for (auto& value : *looks) {
                value.store(kUnknown, std::memory_order_relaxed);
            }
            // Published only after filling, so no reader meets an unset value.
            table.store(looks, std::memory_order_release);
        }
    }
    std::atomic<uint32_t>& value = (*looks)[cell];
    const uint32_t known = value.load(std::memory_order_relaxed);
    if (known != kUnknown) {
        return std::bit_cast<float>(known);
    }
    const MixPlan& mix = plan(rule, cell, own);
    const auto centre = centre_of(cell);
    // A plan that does not mix scores 1e30, far beyond any real colour difference.
    const float simulated =
        mix.mixes ? static_cast<float>(simulate_mix(palette_, mix, rule, centre[0], centre[1],
                                                    centre[2], own, strength, kCellTrial))
                  : 1e30f;
    value.store(std::bit_cast<uint32_t>(simulated), std::memory_order_relaxed);
    return simulated;
}

}  // namespace walsmith
