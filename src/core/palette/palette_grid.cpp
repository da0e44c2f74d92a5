// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/palette/palette_grid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

namespace walsmith {

namespace {

constexpr size_t kInlineEntries = 3;
constexpr size_t kPairwiseLimit = 16;

// An axis-aligned box of colours, both ends included.
struct ColorBox {
    std::array<int, 3> low;
    std::array<int, 3> high;
};

// A list of at most 256 entries, in index order.
struct EntryList {
    std::array<uint8_t, kPaletteEntries> entries;
    size_t size = 0;
};

int channel(const Palette& palette, int entry, int c) {
    return palette[static_cast<size_t>(entry) * 3 + static_cast<size_t>(c)];
}

// The least, over every colour x of the box, of |x - j|^2 - |x - k|^2. That difference is
// linear in x, (k - j) . (2x - j - k) summed over the channels, so its least value lies at a
// corner and is found channel by channel, exactly in integers.
int least_difference(const Palette& palette, int j, int k, const ColorBox& box) {
    int total = 0;
    for (int c = 0; c < 3; ++c) {
        const int ej = channel(palette, j, c);
        const int ek = channel(palette, k, c);
        const int slope = ek - ej;
        const int at_low = slope * (2 * box.low[c] - ej - ek);
        const int at_high = slope * (2 * box.high[c] - ej - ek);
        total += std::min(at_low, at_high);
    }
    return total;
}

// The entries of `from` (a list, in index order, that holds every entry that can win in the
// box) that can win in `box`: be the nearest entry, lowest index on ties, of one of its colours.
//
// First a distance rule: with m the least, over the entries, of their farthest distance from
// the box, the winner of any colour x lies within m of x, so an entry whose nearest point of
// the box is farther than m never wins. Then a pairwise rule: j never wins in the box when
// some k is nearer to every colour of it, or as near with a lower index (which also drops
// repeated entries). Neither rule ever drops the winner of a colour of the box, so a list may
// keep a few entries that never win, never lose one that does.
EntryList winners_in_box(const Palette& palette, const ColorBox& box, const uint8_t* from,
                         size_t count) {
    std::array<int, kPaletteEntries> nearest;
    int bound = 0x7FFFFFFF;
    int bound_entry = 0;
    for (size_t i = 0; i < count; ++i) {
        int near_sum = 0;
        int far_sum = 0;
        for (int c = 0; c < 3; ++c) {
            const int e = channel(palette, from[i], c);
            const int near = e < box.low[c] ? box.low[c] - e : std::max(e - box.high[c], 0);
            const int far = std::max(std::abs(e - box.low[c]), std::abs(e - box.high[c]));
            near_sum += near * near;
            far_sum += far * far;
        }
        nearest[i] = near_sum;
        if (far_sum < bound) {
            bound = far_sum;
            bound_entry = from[i];
        }
    }
    const auto beats = [&](int k, int j) {
        const int least = least_difference(palette, j, k, box);
        return k < j ? least >= 0 : least > 0;
    };
    // The entry with the least farthest distance beats most others alone, so it is tried
    // first; comparing every pair, at the square of the cost, is left to short lists.
    EntryList close;
    for (size_t i = 0; i < count; ++i) {
        const int j = from[i];
        if (nearest[i] <= bound && (j == bound_entry || !beats(bound_entry, j))) {
            close.entries[close.size++] = from[i];
        }
    }
    if (close.size > kPairwiseLimit) {
        return close;
    }
    EntryList kept;
    for (size_t x = 0; x < close.size; ++x) {
        const int j = close.entries[x];
        bool beaten = false;
        for (size_t y = 0; y < close.size && !beaten; ++y) {
            const int k = close.entries[y];
            beaten = k != j && beats(k, j);
        }
        if (!beaten) {
            kept.entries[kept.size++] = static_cast<uint8_t>(j);
        }
    }
    return kept;
}

// The lists of red slab `red_cell` of the level with `side` cells per channel, each cell's
// made from the list of the cell of the level above (half the side) that contains it, in
// that level's slab `red_cell / 2`: a winner in a cell is a winner in every box around it.
SlabLists refine(const Palette& palette, const SlabLists& parents, int side, size_t red_cell) {
    const int width = 256 / side;
    const int parent_side = side / 2;
    const int r = static_cast<int>(red_cell);
    SlabLists slab;
    slab.starts.reserve(static_cast<size_t>(side) * side + 1);
    for (int g = 0; g < side; ++g) {
        for (int b = 0; b < side; ++b) {
            const size_t parent =
                static_cast<size_t>(g / 2) * parent_side + static_cast<size_t>(b / 2);
            const uint8_t* from = parents.entries.data() + parents.starts[parent];
            const size_t count = parents.starts[parent + 1] - parents.starts[parent];
            slab.starts.push_back(static_cast<uint32_t>(slab.entries.size()));
            // A cell searches three entries anyway: a short list is kept as it is.
            if (count <= kInlineEntries) {
                slab.entries.insert(slab.entries.end(), from, from + count);
                continue;
            }
            const ColorBox box{
                {r * width, g * width, b * width},
                {r * width + width - 1, g * width + width - 1, b * width + width - 1}};
            const EntryList list = winners_in_box(palette, box, from, count);
            slab.entries.insert(slab.entries.end(), list.entries.begin(),
                                list.entries.begin() + static_cast<ptrdiff_t>(list.size));
        }
    }
    slab.starts.push_back(static_cast<uint32_t>(slab.entries.size()));
    return slab;
}

}  // namespace

// The coarse levels are small and every lookup needs them, so they are made at once.
PaletteGrid::PaletteGrid(const Palette& palette) : palette_(palette) {
    cells_.resize(size_t{kCellsPerSide} * kCellsPerSide * kCellsPerSide);
    SlabLists whole;
    whole.starts = {0, kPaletteEntries};
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
        whole.entries.push_back(static_cast<uint8_t>(entry));
    }
    std::array<SlabLists, 2> side2;
    for (size_t red_cell = 0; red_cell < side2.size(); ++red_cell) {
        side2[red_cell] = refine(palette_, whole, 2, red_cell);
    }
    for (size_t red_cell = 0; red_cell < side4_.size(); ++red_cell) {
        side4_[red_cell] = refine(palette_, side2[red_cell / 2], 4, red_cell);
    }
}

const SlabLists& PaletteGrid::side8(size_t red_cell) const {
    return side8_[red_cell].get(
        [&] { return refine(palette_, side4_[red_cell / 2], 8, red_cell); });
}

const SlabLists& PaletteGrid::side16(size_t red_cell) const {
    return side16_[red_cell].get(
        [&] { return refine(palette_, side8(red_cell / 2), 16, red_cell); });
}

void PaletteGrid::make_missing() const {
    // Each thread starts at another slab and passes over slabs another thread is making, so
    // threads that arrive together share the work; then it waits for any still being made.
    const size_t start = arrivals_.fetch_add(1, std::memory_order_relaxed);
    for (size_t step = 0; step < kCellsPerSide; ++step) {
        const size_t red_cell = (start + step) % kCellsPerSide;
        std::unique_lock lock(slab_locks_[red_cell], std::try_to_lock);
        if (lock.owns_lock() && !slab_made_[red_cell].load(std::memory_order_relaxed)) {
            make_slab(red_cell);
        }
    }
    for (size_t red_cell = 0; red_cell < kCellsPerSide; ++red_cell) {
        if (!slab_made_[red_cell].load(std::memory_order_acquire)) {
            std::lock_guard lock(slab_locks_[red_cell]);
            if (!slab_made_[red_cell].load(std::memory_order_relaxed)) {
                make_slab(red_cell);
            }
        }
    }
    complete_.store(true, std::memory_order_release);
}

void PaletteGrid::make_slab(size_t red_cell) const {
    const SlabLists lists = refine(palette_, side16(red_cell / 2), kCellsPerSide, red_cell);
    std::vector<uint8_t>& bytes = slab_lists_[red_cell];
    uint32_t* words = cells_.data() + red_cell * kCellsPerSide * kCellsPerSide;
    for (size_t cell = 0; cell + 1 < lists.starts.size(); ++cell) {
        const uint8_t* list = lists.entries.data() + lists.starts[cell];
        const size_t size = lists.starts[cell + 1] - lists.starts[cell];
        if (size <= kInlineEntries) {
            // Every colour has a winner, so no list is empty.
            uint32_t word = 0;
            for (size_t slot = 0; slot < 3; ++slot) {
                word |= uint32_t{list[std::min(slot, size - 1)]} << (8 * slot);
            }
            words[cell] = word;
            continue;
        }
        words[cell] = kListCell | static_cast<uint32_t>(bytes.size());
        bytes.push_back(static_cast<uint8_t>(size - 1));
        bytes.insert(bytes.end(), list, list + size);
        // Filled up to a multiple of four with the last entry, so that a search can take
        // four entries at a time; a repeated entry never changes the nearest one.
        bytes.insert(bytes.end(), (4 - size % 4) % 4, list[size - 1]);
    }
    slab_made_[red_cell].store(true, std::memory_order_release);
}

}  // namespace walsmith
