// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/source_picture.h"

#include <memory>

#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "core/conversion/conversion_settings.h"
#include "core/source/source_reduction.h"
#include "formats/png/png_file.h"
#include "runs/preview/picture_folder.h"
#include "runs/preview/picture_palette.h"
#include "runs/preview/texture_measures.h"
#include "runs/preview/thumbnail.h"

namespace walsmith {

namespace {

// Turns a decoded source image into the PNG a preview row links to and into its colour difference
// from the WAL's level 0. show_png turns a failed load or a refused file into a note and hands a
// decoded image to show_source_image, which decides by pixel count and by the ratio of the sides
// what is written and what is measured. Writers and measurement alike pull their pixels through
// the ShownRows of image_rows, which flips and reorders one row at a time. Those rows refer to the
// image, so it must outlive them.
PictureLink whole_picture(const std::string& file, uint32_t width, uint32_t height) {
    return PictureLink{file, width, height, 0, 0, width, height};
}

// Pixels of any size but four bytes carry no alpha byte, so such an image is opaque without a
// scan.
bool has_alpha_below_255(const SourceImage& image) {
    if (image.pixel_size != 4) {
        return false;
    }
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            return true;
        }
    }
    return false;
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
    // The sizes given are the source's own, although only the reduced copy was written.
    return whole_picture(file, rows.width, rows.height);
}

}  // namespace

ShownRows image_rows(const SourceImage& image) {
    const auto row = [&image](uint32_t y, unsigned channels, uint8_t* out) {
        const unsigned size = image.pixel_size;
        // The stored rows run bottom first: with a height of 4, shown row 0 is read from stored
        // row 3. The offset is multiplied in 64 bits so that a large picture does not wrap it.
        const uint8_t* px =
            image.pixels.data() + uint64_t{image.height - 1 - y} * image.width * size;
        for (uint32_t x = 0; x < image.width; ++x, px += size, out += channels) {
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
            if (channels == 4) {
                // A three-byte pixel has no px[3] to read, so it is given full opacity.
                out[3] = size == 4 ? px[3] : 255;
            }
        }
    };
    return ShownRows{image.width, image.height, has_alpha_below_255(image), row};
}

// Makes up to two passes over the rows: the first tries to express the picture in palette indices,
// the second, run by the folder's writer, delivers either those indices or the colours read
// afresh.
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
        // A refused row frees the buffer at once, which also ends the loop. From here on the null
        // pointer is what says that the picture has too many colours for a palette.
        if (!colours.add(row.data(), width, channels, &indices[uint64_t{y} * width])) {
            indices.reset();
        }
    }
    const bool indexed = indices != nullptr;
    // In the colour case each call overwrites the same row buffer, so a returned pointer holds
    // good only until the next call.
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

// Asks for four channels even when the source is opaque, because level_difference reads the alpha
// to tell a cutout from a colour error.
PictureDifference rows_difference(const ShownRows& rows, const Level0& level0,
                                  const Palette& palette) {
    return level_difference([&rows](uint32_t y, uint8_t* rgba) { rows.row(y, 4, rgba); },
                            level0.indices, level0.width, level0.height, palette);
}

// Both sides must agree on one factor: 1024x512 against 256x128 gives 4, while 1024x512 against
// 256x256 gives nothing. Equal sizes give nothing either, so callers test for those themselves.
std::optional<uint32_t> scale_factor(uint32_t width, uint32_t height, const Level0& level0) {
    for (const uint32_t factor : {2u, 4u, 8u}) {
        // Multiplied in 64 bits, so that a large side of level 0 cannot wrap round to a false
        // match.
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

std::optional<PictureDifference> reduced_difference(const SourceImage& image, uint32_t factor,
                                                    const Level0& level0, const Palette& palette) {
    const auto rule = default_pixel_rule(image);
    if (!rule) {
        return std::nullopt;
    }
    // The threshold comes from the same default settings as the rule, so the two belong together.
    const auto reduced = reduce_source_image(image, factor, *rule, AlphaSettings{}.threshold);
    if (!reduced) {
        return std::nullopt;
    }
    // The rows refer to `reduced`, which lives until the difference has been worked out.
    return rows_difference(image_rows(*reduced), level0, palette);
}

// For a TGA of 512x512, a WAL of 128x128 and `reduced_by` 4, the note reads "TGA is 512x512, 4
// times the WAL's 128x128 (a high-resolution source): colour error measured against the TGA
// reduced 4 times".
std::string size_note(const char* kind, uint32_t width, uint32_t height, const Level0& level0,
                      uint32_t reduced_by) {
    // One its scale factor times the WAL's size is a high-resolution source (Scale=, -scale),
    // not a fault.
    if (const auto factor = scale_factor(width, height, level0)) {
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

void show_source_image(const SourceImage& image, const char* kind, const std::string& file,
                       const std::optional<Level0>& level0, const Palette& palette,
                       PictureFolder& folder, uint64_t largest_full, SourcePicture& shown) {
    const uint32_t width = image.width;
    const uint32_t height = image.height;
    // Set before the check for an empty picture, so that the size is reported even when there is
    // nothing to draw.
    shown.size = std::array<uint32_t, 2>{width, height};
    const uint64_t count = uint64_t{width} * height;
    if (count == 0) {
        return;
    }
    // False as well when there is no level 0, so `fits` alone allows the dereferences further
    // down.
    const bool fits = level0 && level0->width == width && level0->height == height;
    if (level0 && !fits) {
        const auto factor = scale_factor(width, height, *level0);
        // The limit for full pictures also bounds the reduction: a larger source is not reduced
        // for measuring, and its note says the error was not measured.
        if (factor && count <= largest_full) {
            shown.difference = reduced_difference(image, *factor, *level0, palette);
        }
        // A factor that was found but not measured with leaves the scale at 1, and size_note gets
        // 0 for it. The factor is thus passed on only together with a difference.
        shown.scale = shown.difference ? *factor : 1;
        shown.notes.push_back(
            size_note(kind, width, height, *level0, shown.difference ? *factor : 0));
    }
    const ShownRows rows = image_rows(image);
    if (count <= largest_full) {
        shown.picture = write_whole_picture(rows, file, folder);
        // Measured from the rows, not from the file, so a picture that could not be written still
        // gets its difference.
        if (fits) {
            shown.difference = rows_difference(rows, *level0, palette);
        }
        return;
    }
    shown.notes.push_back(format_text(
        "%s shown reduced only: its %llu pixels are more than the %llu shown in full", kind,
        static_cast<unsigned long long>(count), static_cast<unsigned long long>(largest_full)));
    if (fits) {
        shown.notes.push_back(format_text("colour error not measured: the %s is too large", kind));
    }
    shown.picture = write_reduced_picture(rows, file, folder);
}

SourcePicture show_png(const PngLoad& load, const std::string& file,
                       const std::optional<Level0>& level0, bool indexed, const Palette& palette,
                       PictureFolder& folder, uint64_t largest_full) {
    SourcePicture shown;
    if (!load.bytes) {
        // Without bytes, an error number of 0 stands for a lack of memory, any other for a failure
        // to open the file.
        shown.notes.push_back(load.error_number != 0
                                  ? "PNG not shown: cannot open PNG: " +
                                        system_error_text(load.error_number)
                                  : std::string("PNG not shown: not enough memory for the file"));
        return shown;
    }
    // The decoder's reason for a file the converter refuses; its size when its header says it.
    if (const PngInspection inspection = inspect_png(*load.bytes); inspection.header) {
        // Taken from the header before decoding, so that a file refused below still shows its
        // size. After a successful decode show_source_image sets it again from the image.
        shown.size = std::array<uint32_t, 2>{inspection.header->width, inspection.header->height};
    }
    const PngSourceRead read = read_png_source(*load.bytes, indexed);
    if (!read.image) {
        shown.notes.push_back(std::string("PNG not shown: ") + png_fault_reason(read.fault));
        return shown;
    }
    // Goes by what the decoder returned, not by the `indexed` that was asked for.
    shown.indexed = read.image->indexed.has_value();
    show_source_image(*read.image, "PNG", file, level0, palette, folder, largest_full, shown);
    return shown;
}

}  // namespace walsmith
