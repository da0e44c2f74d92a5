// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

#include "palette/palette.h"
#include "preview/preview_row.h"

namespace walsmith {

class MessageSink;

// The files of one row: a TGA with or without its WAL, or a WAL without a TGA.
struct TextureFiles {
    std::string name;  // path below the textures folder
    std::optional<std::string> tga_path;
    std::optional<std::string> wal_path;
};

// What every row of a preview run shares.
struct PreviewRun {
    std::string output_folder;
    const Palette& palette;
    MessageSink& sink;
    bool progress = false;  // a line per texture on standard error
    int failed_writes = 0;
};

// Reads the row's files, writes its pictures as PNG files into the output folder and
// gives what the page shows. A picture that cannot be written is reported and counted.
PreviewRow preview_texture(int number, const TextureFiles& files, PreviewRun& run);

// The base of the row's PNG names: its number, then its name without the extension and
// with everything but letters, digits, "-" and "_" made "_" (so the page needs no URL
// escaping).
std::string picture_stem(int number, const std::string& name);

}  // namespace walsmith
