// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/conversion_memory.h"

namespace walsmith {

namespace {

// Bytes a pixel beside its picture: the index of level 0 and the smaller levels (4/3), and
// where dithering or perceptual matching choose the colours (by the run's options or a
// section's Dither=, which only the ini tells) the colour and state of each pixel they keep;
// about 7 in all, measured.
constexpr uint64_t kWorkingBytes = 8;

}  // namespace

uint64_t conversion_memory(const SourceKind& kind, std::span<const uint8_t> head,
                           uint64_t file_bytes, bool indexed) {
    const auto memory = kind.memory(head, indexed);
    if (!memory) {
        return file_bytes;  // not told, or refused by its header
    }
    return file_bytes + memory->picture_bytes + memory->pixels * kWorkingBytes;
}

}  // namespace walsmith
