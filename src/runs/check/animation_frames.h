// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <vector>

#include "core/findings/animation_findings.h"
#include "runs/check/texture_survey.h"

namespace walsmith {

// Every texture of the survey as a frame, in walk order: a TGA's next frame and size as the
// converter will write them (its section's Animation= and Scale=, looked up as the converter
// looks them up; a run's -scale divides every frame alike), its size from its WAL when that
// exists; a WAL without a TGA as its header says. Reads the folders' textureinfo.ini files,
// the WAL headers, and the headers of the TGAs without a WAL.
std::vector<AnimationFrame> animation_frames(const TextureSurvey& survey);

}  // namespace walsmith
