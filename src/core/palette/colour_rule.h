// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace walsmith {

// Which palette entry a colour takes: the nearest by RGB distance (the default), or the
// nearest by the CIEDE2000 difference, as the eye judges colours.
enum class MatchRule { rgb, perceptual };

}  // namespace walsmith
