// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/source_picture.h"

#include <memory>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/conversion/conversion_settings.h"
#include "core/source/source_reduction.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/picture_palette.h"
#include "runs/preview/tga_picture.h"
#include "runs/preview/thumbnail.h"

namespace walsmith {

namespace {

// Turns a decoded source into the PNG its row shows and settles what the WAL's level 0 is measured
// against. show_source leads: it compares the sizes, reduces a high-resolution source for
// measuring, then has the picture written whole up to the pixel limit or reduced beyond it, with a
// note for what is left out. Pixels are pulled a row at a time through ShownRows, so no full RGB
// or RGBA copy is built here. The links made here carry the source's own sides, even when the file
// holds a reduced copy.
PictureLink whole_picture(const std::string& file, uint32_t width, uint32_t height) {
    return PictureLink{file, width, height, 0, 0, width, height};
}

// Only a reduced copy, made a row at a time.
std::optional<PictureLink> write_reduced_picture(const ShownRows& rows, const std::string& file,
                                                 PictureFolder& folder) {
    ThumbnailMaker reduced(rows.width, rows.height);
    std::vector<uint8_t> row(uint64_t{rows.width} * 4);
    for (uint32_t y = 0; y < rows.height; ++y) {
        rows.row(y, 4, row.data());
        reduced.add_pixels(y, 0, row.data(), rows.width, 4);
    }
    if (!folder.write(file, reduced.finish())) {
        return std::nullopt;
    }
    return whole_picture(file, rows.width, rows.height);
}

}  // namespace

// Goes over the rows once to try for a palette, then serves the PNG writer from the indices found,
// or by asking for the rows a second time. This relies on rows that can be read again.
std::optional<PictureLink> write_whole_picture(const ShownRows& rows, const std::string& file,
                                               PictureFolder& folder) {
    const uint32_t width = rows.width;
    const uint32_t height = rows.height;
    const unsigned channels = rows.transparent ? 4 : 3;
    std::vector<uint8_t> row(uint64_t{width} * channels);
    // A picture of few colours goes as their indices. Most pictures of many colours show it
    // within their first rows: the buffer is not cleared, so no more of it than is written
    // takes memory.
    PicturePalette colours;
    std::unique_ptr<uint8_t[]> indices(new uint8_t[uint64_t{width} * height]);
    for (uint32_t y = 0; y < height && indices; ++y) {
        rows.row(y, channels, row.data());
        // A row the palette cannot take frees the indices at once, which also ends the loop. From
        // then on a null buffer means that the picture is written in its own colours.
        if (!colours.add(row.data(), width, channels, &indices[uint64_t{y} * width])) {
            indices.reset();
        }
    }
    const bool indexed = indices != nullptr;
    // Without a palette each call returns the same row buffer, so its bytes hold only until the
    // next row is asked for.
    const PngRows png_rows = [&](uint32_t y) {
        if (indexed) {
            return static_cast<const uint8_t*>(&indices[uint64_t{y} * width]);
        }
        rows.row(y, channels, row.data());
        return static_cast<const uint8_t*>(row.data());
    };
    const PngLayout layout =
        indexed
            ? PngLayout{width, height, PngColour::indexed, colours.colours(), colours.alpha()}
            : PngLayout{width, height, channels == 4 ? PngColour::rgba : PngColour::rgb, {}, {}};
    if (!folder.write(file, layout, png_rows)) {
        return std::nullopt;
    }
    return whole_picture(file, width, height);
}

std::optional<uint32_t> scale_factor(uint32_t width, uint32_t height, const Level0& level0) {
    for (const uint32_t factor : {2u, 4u, 8u}) {
        // The products are taken in 64 bits, so a large side times 8 cannot wrap. Both sides must
        // agree on one factor: 512x256 against a level 0 of 128x64 gives 4, while 512x128 gives
        // none.
        if (width == uint64_t{level0.width} * factor &&
            height == uint64_t{level0.height} * factor) {
            return factor;
        }
    }
    return std::nullopt;
}

std::optional<PixelRule> default_pixel_rule(const SourceImage& image) {
    // The default settings choose a rule without a message.
    BufferSink unheard;
    return choose_pixel_rule(image.pixels, image.pixel_size, "", AlphaSettings{}, unheard);
}

std::optional<MeasuredSource> reduced_source(const SourceImage& image, uint32_t factor) {
    const auto rule = default_pixel_rule(image);
    if (!rule) {
        return std::nullopt;
    }
    auto reduced = reduce_source_image(image, factor, *rule, AlphaSettings{}.threshold);
    if (!reduced) {
        return std::nullopt;
    }
    // The rows are taken before the image is moved, as a braced list is evaluated left to right.
    // They view the pixels and not the record, so they stay good after the move.
    MeasuredSource measured{image_rows(*reduced), std::move(reduced), rule};
    return measured;
}

std::string size_note(const char* kind, uint32_t width, uint32_t height, const Level0& level0,
                      uint32_t reduced_by) {
    // One its scale factor times the WAL's size is a high-resolution source (Scale=, -scale),
    // not a fault.
    if (const auto factor = scale_factor(width, height, level0)) {
        // A factor may be found and reduced_by still be 0, as when the source is too large to
        // reduce or the converter's picture is not at hand.
        const std::string measured =
            reduced_by != 0 ? format_text("colour error measured against the %s reduced %u times",
                                          kind, reduced_by)
                            : std::string("colour error not measured");
        return format_text("%s is %ux%u, %u times the WAL's %ux%u (a high-resolution source): %s",
                           kind, width, height, *factor, level0.width, level0.height,
                           measured.c_str());
    }
    return format_text("%s is %ux%u but WAL is %ux%u: colour error not measured", kind, width,
                       height, level0.width, level0.height);
}

SourcePicture show_source(const PreviewSource& source, const std::string& file,
                          const std::optional<Level0>& level0, PictureFolder& folder,
                          uint64_t largest_full) {
    SourcePicture shown;
    shown.size = source.size;
    shown.indexed = source.indexed;
    // This must come before the size is read: a source that gives no such reason must have its
    // size set.
    if (source.not_shown) {
        shown.notes.push_back(*source.not_shown);
        return shown;
    }
    const uint32_t width = (*source.size)[0];
    const uint32_t height = (*source.size)[1];
    const uint64_t count = uint64_t{width} * height;
    // A picture without pixels gets its size in the row, but no file, note or measurement.
    if (count == 0) {
        return shown;
    }
    const char* kind = source.kind;
    const bool fits = level0 && level0->width == width && level0->height == height;
    if (level0 && !fits) {
        const auto factor = scale_factor(width, height, *level0);
        const SourceImage* converted = converted_picture(source);
        // The reduction works on the converter's picture, which can be lacking even where the
        // stored pixels can be shown.
        if (factor && count <= largest_full && converted != nullptr) {
            shown.measured = reduced_source(*converted, *factor);
        }
        // The scale rises above 1 only when the reduction succeeded. show_modes relies on this:
        // for a scale above 1 it uses the measured source and its reduced image without a further
        // check.
        shown.scale = shown.measured ? *factor : 1;
        shown.notes.push_back(
            size_note(kind, width, height, *level0, shown.measured ? *factor : 0));
    }
    if (source.not_decoded) {
        shown.notes.push_back(*source.not_decoded);
        return shown;
    }
    // The limit itself still counts as full: by default 4096x4096 is written whole, while
    // 4097x4096, with 16781312 pixels, is reduced.
    if (count <= largest_full) {
        shown.picture = write_whole_picture(*source.rows, file, folder);
        // At equal sizes level 0 is measured against the source's own rows, whether or not the PNG
        // could be written. The copy is of the row callback, so the source must outlive its use.
        if (fits) {
            shown.measured = MeasuredSource{*source.rows, std::nullopt, std::nullopt};
        }
        return shown;
    }
    shown.notes.push_back(format_text(
        "%s shown reduced only: its %llu pixels are more than the %llu shown in full", kind,
        static_cast<unsigned long long>(count), static_cast<unsigned long long>(largest_full)));
    if (fits) {
        shown.notes.push_back(format_text("colour error not measured: the %s is too large", kind));
    }
    // A source decoded in spite of its size still has rows to reduce. Otherwise the stream must be
    // set, and the TGA is reduced from that, with the notes passed along.
    shown.picture = source.rows ? write_reduced_picture(*source.rows, file, folder)
                                : write_reduced_tga(*source.stream, file, folder, shown.notes);
    return shown;
}

}  // namespace walsmith
