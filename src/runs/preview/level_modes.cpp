// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/level_modes.h"

namespace walsmith {

// Lists and looks up the entries of kLevelModes in table order. The pointers handed out lead into
// that constant table, so they stay valid and need no freeing.
LevelModes every_level_mode() {
    LevelModes modes;
    for (const LevelMode& mode : kLevelModes) {
        modes.push_back(&mode);
    }
    return modes;
}

const LevelMode* level_mode_named(std::string_view word) {
    for (const LevelMode& mode : kLevelModes) {
        if (word == mode.word) {
            return &mode;
        }
    }
    return nullptr;
}

std::string level_mode_words() {
    std::string words;
    for (const LevelMode& mode : kLevelModes) {
        // The first word gets no separator.
        words += (words.empty() ? "" : ", ") + std::string(mode.word);
    }
    return words;
}

}  // namespace walsmith
