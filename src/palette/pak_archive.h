#pragma once

#include <string>

#include "palette/palette.h"

// Fills `palette` from the archive's "pics/colormap.pcx" entry. False (and `palette`
// untouched) when the archive cannot be opened or read, is no PAK, has no such entry,
// or the first entry of that name carries no palette trailer. Prints nothing.
bool load_pak_colormap(const std::string& pak_path, Palette& palette);
