// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/palette/palette_choice.h"

#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/loading/pak_archive.h"
#include "core/loading/pcx_load.h"
#include "formats/pcx/pcx_trailer.h"

namespace walsmith {

namespace {

// Relative to the working folder, not to the game folder: tried in this order.
constexpr const char* kLooseColormaps[] = {"colormap.pcx", "main/pics/colormap.pcx",
                                           "baseq2/pics/colormap.pcx"};
// Tried in this order, after every loose file has failed.
constexpr const char* kFallbackArchives[] = {"main/pak0.pak", "baseq2/pak0.pak"};

constexpr const char* kNoColormapText =
    "Error: Could not locate a valid 'colormap.pcx'.\n"
    "Searched in:\n"
    "  - Current directory\n"
    "  - main/pics/\n"
    "  - baseq2/pics/\n"
    "  - main/pak0.pak\n"
    "  - baseq2/pak0.pak\n";

// Prints only on success. A failed archive returns false without a message of its own here, so the
// caller can go on to its next source.
bool extract_from_archive(const std::string& pak_path, Palette& palette, MessageSink& sink) {
    if (!load_pak_colormap(pak_path, palette)) {
        return false;
    }
    sink.out(format_text("Extracted colormap.pcx from %s\n", pak_path.c_str()));
    return true;
}

}  // namespace

// The first source that loads ends the search, so a loose file wins over a colormap inside a
// fallback archive.
bool find_colormap_palette(Palette& palette, MessageSink& sink) {
    for (const char* path : kLooseColormaps) {
        if (const auto found = read_pcx_palette_file(path)) {
            palette = *found;
            sink.out(format_text("Loaded palette from %s\n", path));
            return true;
        }
    }
    for (const char* path : kFallbackArchives) {
        if (extract_from_archive(path, palette, sink)) {
            return true;
        }
    }
    // Reached only when every loose file and both archives have failed, so a source that fails
    // along the way does not print this text.
    sink.err(kNoColormapText);
    return false;
}

// Tests q2palette first, so with both flags set the result is quake2; with neither it is
// game_colormap.
PaletteSource palette_source(bool q2palette, bool kppalette) {
    if (q2palette) {
        return PaletteSource::quake2;
    }
    return kppalette ? PaletteSource::kingpin : PaletteSource::game_colormap;
}

// The built-in tables are copied and return at once, touching no file; only game_colormap goes on
// to the code after the switch.
bool choose_palette(PaletteSource source, const std::string& rootpath, Palette& palette,
                    MessageSink& sink) {
    switch (source) {
        case PaletteSource::quake2:
            palette = builtin_q2_palette;
            sink.out("Loaded Quake II hardcoded palette\n");
            return true;
        case PaletteSource::kingpin:
            palette = builtin_kp_palette;
            sink.out("Loaded Kingpin hardcoded palette\n");
            return true;
        case PaletteSource::game_colormap:
            break;
    }
    // The game folder's archive comes first. The working-folder search runs only if that fails,
    // and it prints the error text when it finds nothing either, so a false result has already
    // been reported to the sink.
    return extract_from_archive(rootpath + "/pak0.pak", palette, sink) ||
           find_colormap_palette(palette, sink);
}

}  // namespace walsmith
