// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "core/palette/palette.h"

namespace walsmith {

class MessageSink;

// The loose-file and fallback-archive search relative to the working folder.
// Prints its own success line or the error text; false when no source gave a palette.
bool find_colormap_palette(Palette& palette, MessageSink& sink);

// Where a run's palette comes from: a built-in table, or the game's own colormap.
enum class PaletteSource { game_colormap, quake2, kingpin };

// The refusal of both palette options at once, which every program prints.
inline constexpr const char* kPaletteClashText =
    "Error: -kppalette and -q2palette cannot be used together.\n"
    "Please specify only one palette option.\n";

// The source the palette options name; -q2palette wins when both are given.
PaletteSource palette_source(bool q2palette, bool kppalette);

// The palette of a run: a built-in table, or "<rootpath>/pak0.pak" and then the search
// above. False when no source gave one.
bool choose_palette(PaletteSource source, const std::string& rootpath, Palette& palette,
                    MessageSink& sink);

}  // namespace walsmith
