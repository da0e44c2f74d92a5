// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/png_load.h"

#include <algorithm>
#include <utility>

#include "common/input_file.h"
#include "common/size_limit.h"
#include "formats/png/png_file.h"

namespace walsmith {

// Reads a PNG in two steps, so that `before_rest` sees the head and the expected total before the
// bulk is read.
PngLoad load_png(const std::string& path, const BeforeRest& before_rest) {
    PngLoad load;
    auto file = InputFile::open(path, load.error_number);
    if (!file) {
        return load;
    }
    std::vector<uint8_t> bytes;
    if (!append_from(*file, kPngInspectedBytes, bytes)) {
        return load;
    }
    // A file shorter than the head skips the callback, yet its bytes are still returned.
    if (before_rest && bytes.size() == kPngInspectedBytes) {
        before_rest(bytes, std::min(kSizeLimit, bytes.size() + file->remaining()));
    }
    // The head already read counts towards the limit.
    if (!append_from(*file, kSizeLimit - bytes.size(), bytes)) {
        return load;
    }
    load.bytes = std::move(bytes);
    return load;
}

}  // namespace walsmith
