// SPDX-License-Identifier: GPL-2.0-or-later
// The WAL reader: parse_wal on the input bytes, the bounded read_wal on the same bytes as a
// file, and the export's level-0 picture of whatever parses.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/loading/wal_load.h"
#include "formats/wal/wal_file.h"
#include "runs/export/level_tga.h"
#include "scratch_folder.h"

using namespace walsmith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    // Read as an archive member of half the file: never more than that, always a prefix.
    auto file = InputFile::open(write_scratch_file("t.wal", data, size));
    if (file) {
        const std::vector<uint8_t> read = read_wal(*file, size / 2);
        if (read.size() > size / 2 || !std::equal(read.begin(), read.end(), data)) {
            std::abort();
        }
    }

    const WalParse parse = parse_wal(bytes);
    if (!parse.view) {
        return 0;
    }
    for (const auto& level : parse.view->levels) {
        if (!level.empty() && (level.data() < data || level.data() + level.size() > data + size)) {
            std::abort();  // every level lies inside the input
        }
    }
    const WalHeader& header = parse.view->header;
    if (parse.view->levels[0].size() != wal_level_pixels(header, 0)) {
        std::abort();
    }
    if (fits_tga(header)) {
        const auto picture = level0_tga(*parse.view, builtin_q2_palette, CutoutMode::alpha);
        if (picture && picture->pixels.size() !=
                           wal_level_pixels(header, 0) * (picture->header.pixel_depth / 8u)) {
            std::abort();
        }
    }
    return 0;
}
