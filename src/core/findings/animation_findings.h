// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/findings/finding.h"

namespace walsmith {

// Animation chains: each texture may name its next frame (the WAL header's next-frame name,
// which map compilers and engines follow), and a chain should come back to its first frame.

// Where a frame's next frame is named.
enum class NextFrameOrigin {
    section,  // the Animation= of its textureinfo.ini section, which the converter writes
    header,   // the header of a WAL without a TGA
};

struct FrameSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// One texture of the game, as a frame.
struct AnimationFrame {
    std::string name;  // its stored name
    std::string path;  // the file a finding names: its TGA, or its WAL without one
    std::string next;  // the next frame's stored name; empty for none
    NextFrameOrigin origin = NextFrameOrigin::section;
    bool unterminated = false;      // header: the 32 bytes hold no terminating zero
    std::optional<FrameSize> size;  // as the WAL has it, or as the converter will make it
};

// Every texture of the game in walk order, each once: the next frames that none of them is
// (or that are an unterminated field), consecutive frames of different sizes, and chains that
// do not return to their first frame (from each frame that no other names, to the end or to
// a frame met before).
void check_animations(std::span<const AnimationFrame> frames, std::vector<Finding>& findings);

}  // namespace walsmith
