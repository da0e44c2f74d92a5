// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/quantise/error_diffusion.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/perceptual/cie_lab.h"
#include "core/quantise/mix_plan.h"

namespace walsmith {

namespace {

// Across a contrast this strong (the largest channel difference to a neighbour, in 8-bit
// steps) error passes on in full below the first value, not at all from the second on: so
// outlines stay clean, and so does fine detail and grain, where dots add more error to each
// pixel than they take from the whole (measured on real textures, bench/quality).
constexpr int kEdgeStart = 8;
constexpr int kEdgeEnd = 48;

// Set in the top byte of a hole's colour while its level is walked, so that any neighbour's
// difference to it is 255 (see contrasts).
constexpr uint32_t kHoleMark = 0xFF000000u;

// The share of error that passes on across each contrast, 0 to 1.
std::array<double, 256> edge_shares() {
    std::array<double, 256> shares{};
    for (int contrast = 0; contrast < 256; ++contrast) {
        shares[static_cast<size_t>(contrast)] =
            contrast <= kEdgeStart ? 1.0
            : contrast >= kEdgeEnd
                ? 0.0
                : static_cast<double>(kEdgeEnd - contrast) / (kEdgeEnd - kEdgeStart);
    }
    return shares;
}

// The largest difference of the four bytes of two colours: their channels' and, where one
// is a hole, 255.
uint8_t difference(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                             static_cast<int>((b >> shift) & 0xFF)));
    }
    return static_cast<uint8_t>(largest);
}

// Each free pixel's contrast: the largest channel difference to a neighbour (left, right,
// above, below), a hole counting as 255; a side without a neighbour counts as the pixel
// itself. The holes are marked in the colours' top byte (see choose_level), so the contrast
// of a pixel that is no hole is the largest difference of all four bytes; other pixels'
// contrasts are never read.
std::vector<uint8_t> contrasts(const LevelTargets& t) {
    const size_t width = t.width;
    std::vector<uint8_t> result(t.colours.size());
    for (size_t y = 0; y < t.height; ++y) {
        const uint32_t* row = t.colours.data() + y * width;
        const uint32_t* above = y > 0 ? row - width : row;
        const uint32_t* below = y + 1 < t.height ? row + width : row;
        uint8_t* out = result.data() + y * width;
        const auto at = [&](size_t x) {
            const uint32_t c = row[x];
            return std::max({difference(c, row[x > 0 ? x - 1 : x]),
                             difference(c, row[x + 1 < width ? x + 1 : x]), difference(c, above[x]),
                             difference(c, below[x])});
        };
        size_t x = 0;
#ifdef __SSE2__
        // Four pixels at a time between the first and last: the bytes' differences to each
        // neighbour, their largest, then the largest of each pixel's four bytes.
        if (width > 1) {
            out[0] = at(0);
            x = 1;
        }
        const auto load = [](const uint32_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const auto distance = [](__m128i a, __m128i b) {
            return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
        };
        for (; x + 4 < width; x += 4) {
            const __m128i c = load(row + x);
            __m128i d = _mm_max_epu8(
                _mm_max_epu8(distance(c, load(row + x - 1)), distance(c, load(row + x + 1))),
                _mm_max_epu8(distance(c, load(above + x)), distance(c, load(below + x))));
            d = _mm_max_epu8(d, _mm_srli_epi32(d, 8));
            d = _mm_max_epu8(d, _mm_srli_epi32(d, 16));
            d = _mm_and_si128(d, _mm_set1_epi32(0xFF));
            d = _mm_packus_epi16(_mm_packs_epi32(d, d), d);
            const auto four = static_cast<uint32_t>(_mm_cvtsi128_si32(d));
            std::memcpy(out + x, &four, sizeof four);
        }
#endif
        for (; x < width; ++x) {
            out[x] = at(x);
        }
    }
    return result;
}

using Vector = std::array<double, 3>;

// The colours of a level that cover enough of it to have plans of their own: an area of one
// colour shows every flaw of a plan made for its cell's centre. Found with a count per hash
// bucket first, so that a level of many colours, none of them frequent, costs one pass.
class FrequentColours {
  public:
    FrequentColours(const LevelTargets& targets) {
        size_t free = 0;
        std::vector<uint32_t> buckets(kBuckets, 0);
        for (size_t i = 0; i < targets.colours.size(); ++i) {
            if (targets.free[i] != 0) {
                ++free;
                ++buckets[bucket_of(targets.colours[i])];
            }
        }
        threshold_ = std::max<size_t>(kLeast, free / kShare);
        for (size_t b = 0; b < kBuckets; ++b) {
            if (buckets[b] >= threshold_) {
                heavy_[b / 64] |= uint64_t{1} << (b % 64);
            }
        }
        if (std::none_of(heavy_.begin(), heavy_.end(), [](uint64_t bits) { return bits != 0; })) {
            return;
        }
        std::unordered_map<uint32_t, size_t> counts;
        for (size_t i = 0; i < targets.colours.size(); ++i) {
            if (targets.free[i] != 0 && is_heavy(targets.colours[i])) {
                ++counts[targets.colours[i]];
            }
        }
        for (const auto& [colour, count] : counts) {
            if (count >= threshold_) {
                index_.emplace(colour, Frequent{index_.size(), count});
            }
        }
    }
    size_t size() const { return index_.size(); }
    // The colour's place among the frequent ones, or -1.
    int place(uint32_t colour) const {
        if (index_.empty() || !is_heavy(colour)) {
            return -1;
        }
        const auto found = index_.find(colour);
        return found == index_.end() ? -1 : static_cast<int>(found->second.place);
    }
    // Each frequent colour with its place and its count of pixels.
    template <typename Visit>
    void each(Visit&& visit) const {
        for (const auto& [colour, frequent] : index_) {
            visit(colour, frequent.place, frequent.count);
        }
    }

  private:
    static constexpr size_t kBuckets = 4096;
    static constexpr size_t kLeast = 64;   // pixels
    static constexpr size_t kShare = 200;  // half a percent of the level's free pixels
    static size_t bucket_of(uint32_t colour) { return (colour * 0x9E3779B1u) >> 20; }
    bool is_heavy(uint32_t colour) const {
        const size_t b = bucket_of(colour);
        return ((heavy_[b / 64] >> (b % 64)) & 1) != 0;
    }
    struct Frequent {
        size_t place = 0;
        size_t count = 0;
    };
    size_t threshold_ = kLeast;
    std::array<uint64_t, kBuckets / 64> heavy_{};
    std::unordered_map<uint32_t, Frequent> index_;
};

// The side of the patch a frequent colour's plan is tried on: about the side of the area it
// covers, so that the trial sees the error settle as the area will (a 16 x 16 patch let a
// plan pass that made a 64 x 64 swatch of its colour look worse), and its cost stays in
// proportion to the pixels.
uint32_t colour_trial(size_t count) {
    uint32_t side = kColourTrial;
    while (side < kLargestColourTrial && size_t{side} * side < count) {
        side *= 2;
    }
    return side;
}

// What a level's pixels of one colour do: keep their own entry, or dither by a plan.
struct ColourWay {
    const MixPlan* plan = nullptr;  // none: the own entry, undithered
    OwnScore own;
};

// The ways of a level's colours, each worked out once: a table of small slots (the colour
// with a mark that it is filled, and where its way is) that grows to stay at most half full,
// over the ways in the order they were met.
class ColourWays {
  public:
    template <typename Make>
    const ColourWay& of(uint32_t colour, Make&& make) {
        const uint32_t key = colour | kFilled;
        for (size_t slot = slot_of(colour);; slot = (slot + 1) & mask_) {
            if (slots_[slot].key == key) [[likely]] {
                return ways_[slots_[slot].way];
            }
            if (slots_[slot].key == 0) {
                slots_[slot] = {key, static_cast<uint32_t>(ways_.size())};
                ways_.push_back(make(colour));
                if (2 * ways_.size() > slots_.size()) {
                    grow();
                }
                return ways_.back();
            }
        }
    }

  private:
    static constexpr uint32_t kFilled = 1u << 24;
    struct Slot {
        uint32_t key = 0;
        uint32_t way = 0;
    };
    size_t slot_of(uint32_t colour) const { return ((colour * 0x9E3779B1u) >> 12) & mask_; }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.key != 0) {
                size_t at = slot_of(slot.key & 0xFFFFFF);
                while (slots_[at].key != 0) {
                    at = (at + 1) & mask_;
                }
                slots_[at] = slot;
            }
        }
    }

    std::vector<Slot> slots_ = std::vector<Slot>(4096);
    size_t mask_ = 4095;
    std::vector<ColourWay> ways_;
};

// Walks the level (see choose_level).
void diffuse(LevelTargets& targets, TextureColours& colours) {
    const DitherPlans& plans = colours.dither_plans();
    const MixPalette& palette = plans.palette();
    const MixRule rule = colours.mix_rule();
    const int strength = colours.dither();
    const double dither = strength / 100.0;
    static const std::array<double, 256> kEdgeShares = edge_shares();
    std::array<double, 256> shares;
    for (size_t contrast = 0; contrast < shares.size(); ++contrast) {
        shares[contrast] = kEdgeShares[contrast] * dither;
    }
    // Plans of their own for the level's frequent colours.
    const FrequentColours frequent(targets);
    std::vector<MixPlan> own_plans(frequent.size());
    std::vector<double> own_looks(frequent.size());
    frequent.each([&](uint32_t colour, size_t place, size_t count) {
        const auto r = static_cast<uint8_t>(colour);
        const auto g = static_cast<uint8_t>(colour >> 8);
        const auto b = static_cast<uint8_t>(colour >> 16);
        const uint8_t own = colours.chosen(r, g, b);
        own_plans[place] = plan_mix(palette, r, g, b, rule, own);
        own_looks[place] = own_plans[place].mixes
                               ? simulate_mix(palette, own_plans[place], rule, r, g, b, own,
                                              strength, colour_trial(count))
                               : 1e30;
    });
    // A colour dithers where an area of it dithered looks nearer from a distance than its own
    // entry alone.
    const auto way_of = [&](uint32_t colour) {
        const auto r = static_cast<uint8_t>(colour);
        const auto g = static_cast<uint8_t>(colour >> 8);
        const auto b = static_cast<uint8_t>(colour >> 16);
        ColourWay way;
        way.own.own = colours.chosen(r, g, b);
        const MixPlan* plan = nullptr;
        double look = 0.0;
        if (const int place = frequent.place(colour); place >= 0) {
            plan = &own_plans[static_cast<size_t>(place)];
            look = own_looks[static_cast<size_t>(place)];
        } else {
            const size_t cell = DitherPlans::cell_of(r, g, b);
            const auto centre = DitherPlans::centre_of(cell);
            const uint8_t centre_own = colours.chosen(centre[0], centre[1], centre[2]);
            plan = &plans.plan(rule, cell, centre_own);
            if (plan->mixes) {
                look = plans.look(rule, cell, centre_own, strength);
            }
        }
        // How far the colour's own entry looks, and its distance by the rule, only for a
        // colour that may dither.
        if (plan->mixes && look <= colours.own_difference(r, g, b, way.own.own)) {
            way.plan = plan;
            way.own = own_score(
                palette, *plan, {kSrgbLinear[r], kSrgbLinear[g], kSrgbLinear[b]}, way.own.own,
                static_cast<float>(rule_distance(palette, rule, r, g, b, way.own.own)));
        }
        return way;
    };
    ColourWays ways;
    const uint32_t width = targets.width;
    const std::vector<uint8_t> contrast = contrasts(targets);
    // The error carried to this row and to the next, three channels a pixel, with a pixel of
    // margin at either end. Pixels that do not dither may be given error too; they never read
    // it, so they neither take nor pass it on.
    std::vector<Vector> here(size_t{width} + 2, Vector{});
    std::vector<Vector> below(size_t{width} + 2, Vector{});
    for (uint32_t y = 0; y < targets.height; ++y) {
        const bool forward = y % 2 == 0;
        const ptrdiff_t ahead = forward ? 1 : -1;
        const size_t row = size_t{y} * width;
        for (uint32_t step = 0; step < width; ++step) {
            const uint32_t x = forward ? step : width - 1 - step;
            const size_t i = row + x;
            if (targets.free[i] == 0) {
                continue;
            }
            const uint32_t colour = targets.colours[i] & 0xFFFFFF;
            const ColourWay& way = ways.of(colour, way_of);
            if (way.plan == nullptr) {
                targets.indices[i] = way.own.own;
                continue;
            }
            const MixPlan& plan = *way.plan;
            const double share = shares[contrast[i]];
            const Vector& carried = here[size_t{x} + 1];
            Vector wanted;
            for (size_t k = 0; k < 3; ++k) {
                wanted[k] =
                    kSrgbLinear[(colour >> (8 * k)) & 0xFF] + share * plan.offset[k] + carried[k];
            }
            const uint8_t index = mix_choice(plan, way.own, wanted);
            targets.indices[i] = index;
            if (share == 0.0) {
                continue;
            }
            spread_error(here.data(), below.data(), static_cast<ptrdiff_t>(x) + 1, ahead, wanted,
                         palette.linear[index], share);
        }
        std::swap(here, below);
        std::fill(below.begin(), below.end(), Vector{});
    }
}

}  // namespace

std::vector<uint8_t> choose_level(LevelTargets targets, TextureColours& colours) {
    const size_t count = targets.indices.size();
    if (colours.dither() == 0) {
        for (size_t i = 0; i < count; ++i) {
            if (targets.free[i] != 0) {
                const uint32_t c = targets.colours[i];
                targets.indices[i] =
                    colours.chosen(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c >> 16));
            }
        }
        return std::move(targets.indices);
    }
    if (colours.holes()) {
        for (size_t i = 0; i < count; ++i) {
            if (targets.free[i] == 0 && targets.indices[i] == kCutoutIndex) {
                targets.colours[i] |= kHoleMark;
            }
        }
    }
    diffuse(targets, colours);
    return std::move(targets.indices);
}

}  // namespace walsmith
