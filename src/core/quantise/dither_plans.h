// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/made_once.h"
#include "core/quantise/mix_plan.h"

namespace walsmith {

// The mix plans of a run, one per cell of 8 x 8 x 8 colours and rule, each made at the first
// colour that needs it by whichever thread asks first (every thread makes the same plan), and
// how each looks from a distance at the strengths the run dithers at: a run's textures meet
// the same cells over and over.
class DitherPlans {
  public:
    explicit DitherPlans(const Palette& palette);
    ~DitherPlans();
    DitherPlans(const DitherPlans&) = delete;
    DitherPlans& operator=(const DitherPlans&) = delete;

    const MixPalette& palette() const { return palette_; }

    static constexpr size_t kCells = 32 * 32 * 32;
    static size_t cell_of(uint8_t r, uint8_t g, uint8_t b) {
        return (size_t{r} >> 3) << 10 | (size_t{g} >> 3) << 5 | (size_t{b} >> 3);
    }
    // The colour a cell's plan is made for, the middle of its 8 x 8 x 8.
    static std::array<uint8_t, 3> centre_of(size_t cell) {
        return {static_cast<uint8_t>((cell >> 10) << 3 | 4),
                static_cast<uint8_t>(((cell >> 5) & 31) << 3 | 4),
                static_cast<uint8_t>((cell & 31) << 3 | 4)};
    }

    // The plan of a cell for `rule`, `own` its centre's nearest entry by the rule.
    const MixPlan& plan(MixRule rule, size_t cell, uint8_t own) const;
    // How an area of the cell's centre looks dithered by its plan at `strength` percent (see
    // simulate_mix).
    double look(MixRule rule, size_t cell, uint8_t own, int strength) const;

  private:
    using Looks = std::array<std::atomic<uint32_t>, kCells>;  // float bits, or kUnknown
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;

    MixPalette palette_;
    std::array<std::unique_ptr<std::atomic<const MixPlan*>[]>, 2> plans_;
    mutable std::mutex looks_made_;
    // Per rule and strength (1 to 100), made at the first use.
    mutable std::array<std::atomic<Looks*>, 2 * 101> looks_{};
};

// A run's plans, made when the first texture that dithers needs them: a section's Dither= can
// make any run dither.
class RunDitherPlans {
  public:
    explicit RunDitherPlans(const Palette& palette) : palette_(palette) {}
    const DitherPlans& get() const {
        return *plans_.get([&] { return std::make_unique<const DitherPlans>(palette_); });
    }

  private:
    Palette palette_;
    mutable MadeOnce<std::unique_ptr<const DitherPlans>> plans_;
};

}  // namespace walsmith
