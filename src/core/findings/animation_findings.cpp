// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/animation_findings.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/text_format.h"

namespace walsmith {

namespace {

using FrameIndex = std::map<std::string, size_t>;

// Turns the list of texture frames into findings about animation chains. The work needs two
// lookups over the whole list, built first because a link may point to a frame that comes later:
// one from name to position, one of the names that some other frame links to. After that each
// frame with a next name has its own link checked, and one that no other frame names is also taken
// as the start of a chain and followed. The frames are only read, and findings are appended to the
// caller's vector.
std::string where_named(const AnimationFrame& frame) {
    return frame.origin == NextFrameOrigin::section ? "its section's Animation= in textureinfo.ini"
                                                    : "its WAL header";
}

std::string size_text(const FrameSize& size) {
    return format_text("%ux%u", size.width, size.height);
}

// The frame a link leads to, when the game has it.
const AnimationFrame* next_of(const AnimationFrame& frame, std::span<const AnimationFrame> frames,
                              const FrameIndex& by_name) {
    // Null covers three cases: no next name, an unterminated one, and a name no frame has. A
    // caller that treats them differently has to test for the first two itself.
    if (frame.next.empty() || frame.unterminated) {
        return nullptr;
    }
    const auto found = by_name.find(frame.next);
    return found == by_name.end() ? nullptr : &frames[found->second];
}

void check_link(const AnimationFrame& frame, std::span<const AnimationFrame> frames,
                const FrameIndex& by_name, std::vector<Finding>& findings) {
    // This test comes before the lookup because `next_of` also gives null for an unterminated
    // name, which would then be reported as a missing frame.
    if (frame.unterminated) {
        findings.push_back({FindingCode::animation_name_too_long, frame.path, 0,
                            format_text("next-frame name field \"%s\" fills all 32 bytes: no "
                                        "terminating zero, so an engine reads on past it; "
                                        "convert it again",
                                        frame.next.c_str())});
        return;
    }
    const AnimationFrame* next = next_of(frame, frames, by_name);
    if (next == nullptr) {
        findings.push_back(
            {FindingCode::animation_missing, frame.path, 0,
             format_text("next frame \"%s\" (named by %s) is no texture of the game, neither a "
                         "TGA nor a WAL: the animation shows the engine's missing texture there",
                         frame.next.c_str(), where_named(frame).c_str())});
        return;
    }
    // Compared only when both sizes are known, and only between neighbours. In a loop of 64x64,
    // 32x32 and 64x64 the first two frames each get a finding, while the third, which leads back
    // to the first, gets none.
    if (frame.size && next->size &&
        (frame.size->width != next->size->width || frame.size->height != next->size->height)) {
        findings.push_back(
            {FindingCode::animation_sizes, frame.path, 0,
             format_text("is %s and its next frame \"%s\" %s: the frames of an animation share "
                         "the first frame's texture coordinates, so a frame of another size "
                         "shows stretched; give every frame one size",
                         size_text(*frame.size).c_str(), next->name.c_str(),
                         size_text(*next->size).c_str())});
    }
}

// From a frame no other names: the chain to its end, or to a frame met before.
void check_return(const AnimationFrame& first, std::span<const AnimationFrame> frames,
                  const FrameIndex& by_name, std::vector<Finding>& findings) {
    // The walk ends because `met` grows by one name at each step and the frames are finite. With A
    // -> B -> C -> B, the second B cannot be inserted, and as it was added to `chain` beforehand
    // the message shows where the loop closes.
    std::string chain = first.name;
    std::set<std::string> met = {first.name};
    const AnimationFrame* at = &first;
    while (true) {
        if (at->next.empty()) {
            findings.push_back(
                {FindingCode::animation_open, first.path, 0,
                 format_text("starts an animation that does not return to it (%s, which names "
                             "no next frame): a surface of a later frame never shows the "
                             "earlier ones; give \"%s\" the next frame \"%s\"",
                             chain.c_str(), at->name.c_str(), first.name.c_str())});
            return;
        }
        const AnimationFrame* next = next_of(*at, frames, by_name);
        // `check_link` reports this on the frame that holds the broken link, so a second finding
        // on the chain's first frame would only repeat it.
        if (next == nullptr) {
            return;  // a missing frame, reported as such
        }
        chain += " -> " + next->name;
        if (!met.insert(next->name).second) {
            findings.push_back(
                {FindingCode::animation_open, first.path, 0,
                 format_text("starts an animation that does not return to it (%s): a surface "
                             "of a later frame never shows the earlier ones; let the chain lead "
                             "back to \"%s\"",
                             chain.c_str(), first.name.c_str())});
            return;
        }
        at = next;
    }
}

}  // namespace

void check_animations(std::span<const AnimationFrame> frames, std::vector<Finding>& findings) {
    FrameIndex by_name;
    std::set<std::string> named;
    for (size_t i = 0; i < frames.size(); ++i) {
        // With a duplicate name the first frame keeps the entry, and links to that name lead
        // there.
        by_name.try_emplace(frames[i].name, i);
        // A frame that names itself does not count as named by another.
        if (!frames[i].next.empty() && frames[i].next != frames[i].name) {
            named.insert(frames[i].next);
        }
    }
    for (const AnimationFrame& frame : frames) {
        if (frame.next.empty()) {
            continue;
        }
        check_link(frame, frames, by_name, findings);
        // In A -> B -> A both frames are named, so neither is walked: a closed loop needs no
        // check. A frame that leads only to itself has already returned to its start and is left
        // out too.
        if (named.count(frame.name) == 0 && frame.next != frame.name) {
            check_return(frame, frames, by_name, findings);
        }
    }
}

}  // namespace walsmith
