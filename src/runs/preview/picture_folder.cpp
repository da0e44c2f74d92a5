// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/picture_folder.h"

#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"

namespace walsmith {

// Writes preview pictures into one folder and keeps the names of those written and a count of
// failures. Both forms of write, one fed row by row and one from a whole image, pass their outcome
// here, so success is recorded and failure reported in one place.
bool PictureFolder::done(const std::string& file, bool written, int error_number) {
    if (written) {
        written_.push_back(file);
        return true;
    }
    // The callers start the number at 0, so a failure that leaves it there is put down to the
    // encoding and not to the system.
    const std::string reason =
        error_number != 0 ? system_error_text(error_number) : "cannot encode PNG";
    sink_.err(format_text("Error: could not write %s/%s: %s\n", folder_.c_str(), file.c_str(),
                          reason.c_str()));
    ++failures_;
    return false;
}

bool PictureFolder::write(const std::string& file, const PngLayout& layout, const PngRows& rows) {
    int error_number = 0;
    const bool written =
        write_png_rows(folder_ + "/" + file, layout, rows, compressor_, error_number);
    return done(file, written, error_number);
}

bool PictureFolder::write(const std::string& file, const RgbaImage& image) {
    int error_number = 0;
    const bool written = write_png(folder_ + "/" + file, image, compressor_, error_number);
    return done(file, written, error_number);
}

}  // namespace walsmith
