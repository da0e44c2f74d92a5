// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/png_load.h"

#include "common/file_load.h"
#include "common/size_limit.h"

namespace walsmith {

// Passes the result's own error_number to load_file, so the bytes and the reason for failure
// return together.
PngLoad load_png(const std::string& path) {
    PngLoad load;
    load.bytes = load_file(path, kSizeLimit, load.error_number);
    return load;
}

}  // namespace walsmith
