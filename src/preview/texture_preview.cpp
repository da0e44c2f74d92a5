// SPDX-License-Identifier: GPL-2.0-or-later
#include "preview/texture_preview.h"

#include <algorithm>
#include <cstring>

#include "common/message_sink.h"
#include "common/text_format.h"
#include "preview/level_paint.h"
#include "preview/png_writer.h"
#include "preview/tga_picture.h"
#include "preview/thumbnail.h"
#include "preview/wal_picture.h"

namespace walsmith {

namespace {

// Keeps file names well below the usual 255-byte limit; the number keeps them apart.
constexpr size_t kStemNameLength = 80;

// Reports and counts a failure itself and returns false, so callers only have to leave the picture
// out.
bool write_picture(const std::string& file, const RgbaImage& image, PreviewRun& run) {
    int error_number = 0;
    if (write_png(run.output_folder + "/" + file, image, error_number)) {
        return true;
    }
    // An error number of 0 means the system reported nothing, so the failure is put down to the
    // encoding.
    const char* reason = error_number != 0 ? std::strerror(error_number) : "cannot encode PNG";
    run.sink.err(format_text("Error: could not write %s/%s: %s\n", run.output_folder.c_str(),
                             file.c_str(), reason));
    ++run.failed_writes;
    return false;
}

// Writes the picture, and a reduced copy when it is too large for the page.
std::optional<PictureLink> emit_picture(const RgbaImage& image, const std::string& stem,
                                        PreviewRun& run) {
    // A picture without pixels is not written and does not count as a failed write; the row just
    // has no link for it.
    if (image.width == 0 || image.height == 0) {
        return std::nullopt;
    }
    PictureLink link{stem + ".png", stem + ".png", image.width, image.height};
    if (!write_picture(link.file, image, run)) {
        return std::nullopt;
    }
    if (needs_thumbnail(image)) {
        link.thumbnail = stem + "-thumb.png";
        // If the reduced copy cannot be written, the full picture stands in for it. The failure is
        // still counted, so the run ends with status 1.
        if (!write_picture(link.thumbnail, make_thumbnail(image), run)) {
            link.thumbnail = link.file;
        }
    }
    return link;
}

// The decoded image is handed back through `source`, because add_error needs it again once the WAL
// has been read. It stays empty if reading fails, and the reason becomes a note on the row.
void add_source(PreviewRow& row, const std::string& tga_path, const std::string& stem,
                std::optional<RgbaImage>& source, PreviewRun& run) {
    std::string problem;
    source = read_tga_picture(tga_path, problem);
    if (!source) {
        row.notes.push_back("TGA not shown: " + problem);
        return;
    }
    // Set before the picture is written, so the page can show the size even if the writing fails.
    row.tga_size = std::array<uint32_t, 2>{source->width, source->height};
    row.source = emit_picture(*source, stem + "-tga", run);
}

void add_levels(PreviewRow& row, const WalPicture& wal, const std::string& stem, PreviewRun& run) {
    for (int level = 0; level < kMipLevels; ++level) {
        const auto& indices = wal.levels[static_cast<size_t>(level)];
        // Levels hold palette indices, so each is painted with the run's palette first, at the
        // size its header gives for that level.
        const RgbaImage painted = paint_level(indices, wal_level_width(wal.header, level),
                                              wal_level_height(wal.header, level), run.palette);
        row.levels[static_cast<size_t>(level)] =
            emit_picture(painted, stem + format_text("-wal%d", level), run);
    }
    // Both figures come from the indices, not from the written picture, so they are there even
    // when writing level 0 failed.
    row.level0_pixels = wal.levels[0].size();
    row.cutout = cutout_pixels(wal.levels[0]);
}

void add_error(PreviewRow& row, const RgbaImage& source, const WalPicture& wal,
               const Palette& palette) {
    // The error is measured pixel by pixel, which means nothing unless both sides agree. On a
    // mismatch the row gets a note and its error stays unset.
    if (source.width != wal.header.width || source.height != wal.header.height) {
        row.notes.push_back(format_text("TGA is %ux%u but WAL is %ux%u: colour error not measured",
                                        source.width, source.height, wal.header.width,
                                        wal.header.height));
        return;
    }
    row.error = colour_error(source, wal.levels[0], palette);
}

}  // namespace

std::string picture_stem(int number, const std::string& name) {
    const auto dot = name.rfind('.');
    // The name is cut at its last dot or after 80 bytes, whichever comes first. Without a dot,
    // rfind gives the largest possible value and the 80 decides.
    std::string cleaned = name.substr(0, std::min(dot, kStemNameLength));
    for (char& c : cleaned) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        // Slashes become underscores too, so all pictures lie in one folder: number 7 with
        // "e1u1/floor+1.tga" gives "0007-e1u1_floor_1". The characters kept need no escaping in
        // the page's links.
        if (!keep) {
            c = '_';
        }
    }
    return format_text("%04d-", number) + cleaned;
}

// Fills the row step by step and returns early when a file is missing or unreadable. Whatever was
// not reached stays unset and is shown as a dash, with a note giving the reason.
PreviewRow preview_texture(int number, const TextureFiles& files, PreviewRun& run) {
    PreviewRow row;
    row.number = number;
    row.name = files.name;
    if (run.progress) {
        run.sink.err(format_text("Preview %d: %s\n", number, files.name.c_str()));
    }
    const std::string stem = picture_stem(number, files.name);
    std::optional<RgbaImage> source;
    if (files.tga_path) {
        add_source(row, *files.tga_path, stem, source, run);
    } else {
        row.notes.push_back("no TGA for this WAL");
    }
    if (!files.wal_path) {
        row.notes.push_back("no WAL beside this TGA");
        return row;
    }
    std::string problem;
    const auto wal = read_wal_picture(*files.wal_path, problem);
    if (!wal) {
        row.notes.push_back("WAL not shown: " + problem);
        return row;
    }
    row.wal_header = wal->header;
    add_levels(row, *wal, stem, run);
    // Needs both pictures: a WAL without a readable TGA still shows its levels and cutout count,
    // but no colour error.
    if (source) {
        add_error(row, *source, *wal, run.palette);
    }
    return row;
}

}  // namespace walsmith
