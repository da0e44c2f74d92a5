// SPDX-License-Identifier: GPL-2.0-or-later
// The PAK reader: load_pak_colormap on an arbitrary archive file, and the in-memory
// directory helpers on the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/loading/pak_archive.h"
#include "core/palette/palette.h"
#include "formats/pak/pak_directory.h"
#include "scratch_folder.h"

using namespace walsmith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = write_scratch_file("pak0.pak", data, size);
    Palette palette{};
    const Palette before = palette;
    if (!load_pak_colormap(path, palette) && palette != before) {
        std::abort();  // a failed load must leave the palette untouched
    }

    const std::span<const uint8_t> bytes(data, size);
    const auto header = parse_pak_header(bytes);
    if (!header) {
        return 0;
    }
    const auto directory = pak_directory_extent(*header, size);
    if (!directory) {
        return 0;
    }
    if (directory->offset + directory->size > size) {
        std::abort();  // an extent that was let through must lie inside the file
    }
    const auto entries = parse_pak_directory(bytes.subspan(directory->offset, directory->size));
    for (const PakEntry& entry : entries) {
        if (const auto extent = pak_entry_extent(entry, size)) {
            if (extent->offset + extent->size > size) {
                std::abort();
            }
        }
    }
    return 0;
}
