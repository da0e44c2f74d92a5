// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <span>

// Whether the image data of the PNG in `bytes` inflates to more than `limit` bytes: a valid
// stream of deflate's densest codes, which a large input may hold and which decodes to a
// picture of its own size in earnest. The targets pass such inputs over, so that the limit on
// a fuzzing process's memory stays a test of what the decoders hold for what they decoded
// (a damaged stream, however large its picture's claim, inflates to next to nothing).
bool inflates_past(std::span<const uint8_t> bytes, uint64_t limit);

// What the targets let a PNG inflate to: pictures of some hundreds of MiB at most.
inline constexpr uint64_t kFuzzInflateLimit = uint64_t{16} << 20;
