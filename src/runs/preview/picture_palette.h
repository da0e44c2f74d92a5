// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace walsmith {

// The colours of a picture that has at most 256 of them, as game textures drawn in a palette
// do: such a picture is stored as palette indices without loss, in a third of the bytes,
// which also compress in less time.
class PicturePalette {
  public:
    PicturePalette();

    // Enters `count` pixels of `channels` bytes (3: RGB; 4: RGBA) and writes their indices to
    // `indices`. False once the picture has more than 256 colours (the palette is then of no
    // further use).
    bool add(const uint8_t* pixels, uint64_t count, unsigned channels, uint8_t* indices);

    // 3 bytes per entry; the alpha of each entry, empty when all are opaque.
    std::span<const uint8_t> colours() const { return {colours_.data(), size_ * 3}; }
    std::span<const uint8_t> alpha() const;
    // Entry `index` as RGBA.
    const uint8_t* rgba(uint8_t index) const { return &rgba_[index * 4u]; }

  private:
    static constexpr size_t kSlots = 1024;  // a quarter full at most: short probes
    std::array<uint64_t, kSlots> keys_{};   // the colour with bit 32 set, 0 for an empty slot
    std::array<uint8_t, kSlots> slot_index_{};
    std::array<uint8_t, 256 * 3> colours_{};
    std::array<uint8_t, 256 * 4> rgba_{};
    std::array<uint8_t, 256> alpha_{};
    size_t size_ = 0;
    bool translucent_ = false;
};

}  // namespace walsmith
