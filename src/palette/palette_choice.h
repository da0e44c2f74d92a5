#pragma once

#include <string>

#include "cli/run_options.h"
#include "palette/palette.h"

class MessageSink;

// The loose-file and fallback-archive search relative to the working folder.
// Prints its own success line or the error text; false when no source gave a palette.
bool find_colormap_palette(Palette& palette, MessageSink& sink);

// The palette of a conversion run: a built-in table, "<rootpath>/pak0.pak", then the
// search above. False when no source gave one.
bool choose_palette(const RunOptions& options, const std::string& rootpath, Palette& palette,
                    MessageSink& sink);
