// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/tga_load.h"

#include <algorithm>
#include <array>

#include "common/file_load.h"
#include "common/input_file.h"
#include "formats/tga/tga_file.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

TgaLoad load_tga(const std::string& path, TgaDataWanted wants_data) {
    TgaLoad load;
    auto file = InputFile::open(path, load.error_number);
    if (!file) {
        return load;
    }
    load.opened = true;
    load.file_size = file->size();
    if (!append_from(*file, kTgaHeaderSize, load.bytes) || load.bytes.size() < kTgaHeaderSize) {
        return load;
    }
    std::array<uint8_t, kTgaHeaderSize> head{};
    std::copy_n(load.bytes.begin(), kTgaHeaderSize, head.begin());
    const TgaHeader header = parse_tga_header(head);
    if (wants_data != nullptr && !wants_data(header)) {
        return load;
    }
    const uint64_t needed = tga_needed_bytes(header);
    append_from(*file, needed - kTgaHeaderSize, load.bytes);
    return load;
}

}  // namespace walsmith
