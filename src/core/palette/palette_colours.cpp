// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/palette/palette_colours.h"

namespace walsmith {

PaletteColours::PaletteColours(const Palette& palette) {
    slots_.fill(kEmpty);
    for (size_t entry = 0; entry < kPaletteEntries; ++entry) {
        const uint32_t colour = uint32_t{palette[entry * 3]} << 16 |
                                uint32_t{palette[entry * 3 + 1]} << 8 | palette[entry * 3 + 2];
        const uint32_t hash = hash_of(colour);
        filter_[hash >> 22] |= uint64_t{1} << ((hash >> 16) & 63);
        // Entries go in in index order, so a colour's first entry is the one kept.
        if (index_of(palette[entry * 3], palette[entry * 3 + 1], palette[entry * 3 + 2]) < 0) {
            size_t slot = hash >> 22;
            while (slots_[slot] != kEmpty) {
                slot = (slot + 1) % kSlots;
            }
            slots_[slot] = colour << 8 | static_cast<uint32_t>(entry);
        }
    }
}

}  // namespace walsmith
