// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/check/animation_frames.h"

#include <optional>
#include <string>

#include "common/file_load.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"
#include "formats/wal/wal_file.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

namespace {

// The sides of a texture's source from its first bytes: a PNG's IHDR, a TGA's header.
std::optional<FrameSize> source_size(const FoundTexture& texture) {
    int error_number = 0;
    const SourceKind& kind = *texture.kind;
    // The sides stand in the header, so head_bytes is enough; a file that cannot be read, or a
    // header without usable sides, gives no size.
    const auto head = load_file(texture.source->path, kind.head_bytes, error_number);
    const auto sides = head ? kind.sides(*head) : std::nullopt;
    return sides ? std::optional(FrameSize{sides->width, sides->height}) : std::nullopt;
}

// Takes the size from a current WAL if it can, then the next frame from the WAL's header when
// there is no source, or from the ini section when there is one. A size that cannot be learned
// stays empty.
AnimationFrame survey_frame(const FoundTexture& texture, uint32_t run_scale) {
    AnimationFrame frame;
    frame.name = stored_texture_name(texture.name);
    std::optional<WalHeader> wal;
    int error_number = 0;
    if (texture.wal) {
        if (const auto head = load_file(texture.wal->path, kWalHeaderSize, error_number)) {
            wal = wal_header_of(*head);
        }
    }
    // A stale WAL is made again from its source before an engine sees the chain.
    if (wal && wal->width > 0 && wal->height > 0 && wal_age(texture) == WalAge::current) {
        frame.size = FrameSize{wal->width, wal->height};
    }
    // A texture without a source must have a WAL, which is followed here without a test. wal_age
    // calls such a WAL current, so its header has already given the size.
    if (!texture.source) {
        frame.path = texture.wal->path;
        frame.origin = NextFrameOrigin::header;
        if (wal) {
            frame.next = wal_name_text(wal->anim_name);
            // A name as long as its field leaves no room for a terminator.
            frame.unterminated = frame.next.size() == wal->anim_name.size();
        }
        return frame;
    }
    frame.path = texture.source->path;
    const TextureInfo info = texture_section_info(texture).value_or(TextureInfo{});
    frame.next = stored_texture_name(info.animation);
    if (!frame.size) {
        // The section's own scale goes before the run's.
        const uint32_t scale = info.scale.value_or(run_scale);
        const auto size = source_size(texture);
        // At scale 4 a 256x128 source gives a 64x32 frame; a width of 130 leaves a remainder of 2,
        // and the size stays unknown.
        if (size && size->width % scale == 0 && size->height % scale == 0) {
            frame.size = FrameSize{size->width / scale, size->height / scale};
        }
    }
    return frame;
}

}  // namespace

std::vector<AnimationFrame> animation_frames(const TextureSurvey& survey, uint32_t run_scale) {
    std::vector<AnimationFrame> frames;
    for (const auto& item : survey.items) {
        if (const auto* texture = std::get_if<FoundTexture>(&item)) {
            frames.push_back(survey_frame(*texture, run_scale));
        }
    }
    return frames;
}

}  // namespace walsmith
