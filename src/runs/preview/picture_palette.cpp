// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/picture_palette.h"

namespace walsmith {

// Builds a picture's palette while turning its pixels into indices. add() looks each colour up in
// an open-addressed hash table and gives a new one the next entry, in order of first appearance.
// Table and entries outlast a call, so several calls share one palette. alpha() has entries to
// give once add() has met a colour that is not opaque.
PicturePalette::PicturePalette() {
    alpha_.fill(255);
}

std::span<const uint8_t> PicturePalette::alpha() const {
    if (!translucent_) {
        return {};
    }
    return {alpha_.data(), size_};
}

bool PicturePalette::add(const uint8_t* pixels, uint64_t count, unsigned channels,
                         uint8_t* indices) {
    uint64_t last_key = 0;
    uint8_t last_index = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* px = pixels + i * channels;
        const uint8_t alpha = channels == 4 ? px[3] : 255;
        const uint32_t colour =
            uint32_t{px[0]} | uint32_t{px[1]} << 8 | uint32_t{px[2]} << 16 | uint32_t{alpha} << 24;
        // Textures run in the same colour often; the colour before needs no search.
        const uint64_t key = colour | uint64_t{1} << 32;
        if (key == last_key) {
            indices[i] = last_index;
            continue;
        }
        // The top 10 bits of the 32-bit product pick one of the 1024 slots.
        size_t slot = (colour * 0x9E3779B1u) >> 22;
        while (keys_[slot] != 0 && keys_[slot] != key) {
            slot = (slot + 1) % kSlots;
        }
        if (keys_[slot] == 0) {
            // A 257th colour leaves the rest of `indices` unwritten; up to here size_ fits the
            // one-byte index.
            if (size_ == 256) {
                return false;
            }
            keys_[slot] = key;
            slot_index_[slot] = static_cast<uint8_t>(size_);
            uint8_t* entry = &colours_[size_ * 3];
            entry[0] = px[0];
            entry[1] = px[1];
            entry[2] = px[2];
            uint8_t* full = &rgba_[size_ * 4];
            full[0] = px[0];
            full[1] = px[1];
            full[2] = px[2];
            full[3] = alpha;
            alpha_[size_] = alpha;
            translucent_ = translucent_ || alpha != 255;
            ++size_;
        }
        last_key = key;
        last_index = slot_index_[slot];
        indices[i] = last_index;
    }
    return true;
}

}  // namespace walsmith
