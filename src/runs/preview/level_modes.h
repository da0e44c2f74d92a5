// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/palette/colour_rule.h"

namespace walsmith {

// A way the converter makes level 0 that -compare shows beside the WAL: its options as the
// page names them, its word (the end of its picture's file name, and its name in the list of
// -modes), and its choice of colours.
struct LevelMode {
    const char* name;
    const char* word;
    MatchRule match;
    int dither;
    bool reserve255;
};
// Every colour mode of the converter. -reserve255 changes the default's search alone (the
// other modes leave index 255 to holes anyway), so it pairs with no other option.
inline constexpr LevelMode kLevelModes[] = {
    {"default", "default", MatchRule::rgb, 0, false},
    {"-reserve255", "reserve255", MatchRule::rgb, 0, true},
    {"-perceptual", "perceptual", MatchRule::perceptual, 0, false},
    {"-dither 25", "dither25", MatchRule::rgb, 25, false},
    {"-dither 50", "dither50", MatchRule::rgb, 50, false},
    {"-dither 100", "dither100", MatchRule::rgb, 100, false},
    {"-perceptual -dither 25", "perceptual-dither25", MatchRule::perceptual, 25, false},
    {"-perceptual -dither 50", "perceptual-dither50", MatchRule::perceptual, 50, false},
    {"-perceptual -dither 100", "perceptual-dither100", MatchRule::perceptual, 100, false},
};

// The modes a page of -compare shows, in the order of kLevelModes.
using LevelModes = std::vector<const LevelMode*>;

// Every mode of kLevelModes, as -compare alone shows them.
LevelModes every_level_mode();

// The mode whose word is `word`, or null.
const LevelMode* level_mode_named(std::string_view word);

// Every mode's word, ", " between them, for the error of a word that names none.
std::string level_mode_words();

}  // namespace walsmith
