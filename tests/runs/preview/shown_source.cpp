// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/shown_source.h"

#include "runs/preview/texture_measures.h"

using namespace walsmith;

namespace {

// Both loaders below end here, so a TGA and a PNG are shown and measured alike. show_source writes
// the picture first; the difference stays empty when it hands back no measured rows or when the
// row has no level 0.
MeasuredPicture shown_and_measured(const PreviewSource& source, const std::string& file,
                                   const std::optional<Level0>& level0, const Palette& palette,
                                   PictureFolder& folder, uint64_t largest_full) {
    MeasuredPicture shown{show_source(source, file, level0, folder, largest_full), std::nullopt};
    if (shown.measured && level0) {
        // The lambda below reads through this reference into `shown`, which therefore has to
        // outlive the call to level_difference.
        const ShownRows& rows = shown.measured->rows;
        shown.difference =
            level_difference([&rows](uint32_t y, uint8_t* rgba) { rows.row(y, 4, rgba); },
                             level0->indices, level0->width, level0->height, palette);
    }
    return shown;
}

}  // namespace

// The same `largest_full` goes to both the reading and the showing, so the two work to one limit.
MeasuredPicture show_tga_load(const TgaLoad& load, const std::string& file,
                              const std::optional<Level0>& level0, const Palette& palette,
                              PictureFolder& folder, uint64_t largest_full, bool indexed) {
    return shown_and_measured(read_tga_source(load, indexed, largest_full), file, level0, palette,
                              folder, largest_full);
}

MeasuredPicture show_png_load(const SourceFile& load, const std::string& file,
                              const std::optional<Level0>& level0, bool indexed,
                              const Palette& palette, PictureFolder& folder,
                              uint64_t largest_full) {
    return shown_and_measured(read_decoded_source(load, indexed, largest_full), file, level0,
                              palette, folder, largest_full);
}
