// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "core/palette/palette.h"

namespace walsmith {

// Palettes built so that many colours are equally near to two or more entries.

// Every entry repeated: entry 2i + 1 equals entry 2i, and a few entries repeat further on.
Palette duplicate_pairs_palette();

// Entries on a lattice of spacing 2 in the box from 40 to 52 (and one far corner): every
// colour of the box with an odd coordinate lies at the same distance from two to eight of them.
Palette lattice_palette();

// Pairs of entries mirrored around a centre along each axis and diagonal, so the centres
// are equidistant from both halves of each pair.
Palette mirrored_pairs_palette();

}  // namespace walsmith
