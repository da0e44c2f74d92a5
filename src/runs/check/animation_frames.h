// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "core/findings/animation_findings.h"
#include "runs/check/texture_survey.h"

namespace walsmith {

// Every texture of the survey as a frame, in walk order: a TGA's next frame and size as the
// converter will write them (its section's Animation= and Scale=, looked up as the converter
// looks them up, or else the run's `run_scale`), its size from its WAL when that exists and is
// not stale (wal_age), since a conversion makes it again from the source; a WAL without a TGA
// as its header says. Reads the WAL headers and the headers of the sources whose size counts.
std::vector<AnimationFrame> animation_frames(const TextureSurvey& survey, uint32_t run_scale = 1);

}  // namespace walsmith
