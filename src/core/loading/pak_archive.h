// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "formats/pak/pak_directory.h"
#include "formats/pcx/pcx_trailer.h"

namespace walsmith {

// Why an archive's directory could not be read.
enum class PakFault {
    none,
    cannot_open,         // the reason in the error number
    unknown_size,        // the system cannot tell the file's size
    short_header,        // fewer than 12 bytes
    not_pak,             // the first 4 bytes are not "PACK"
    negative_directory,  // the directory's offset or length is negative
    directory_past_end,  // the directory reaches past the end of the file
    unreadable_directory,
};

// An archive whose directory has been read; its entries are read through `file`, each
// checked against `size` first (pak_entry_extent).
struct OpenPak {
    InputFile file;
    uint64_t size = 0;
    std::vector<PakEntry> entries;  // empty for a directory of less than one entry
};

struct PakOpening {
    std::optional<OpenPak> pak;
    PakFault fault = PakFault::none;
    int error_number = 0;  // cannot_open: why
};

// Opens the archive and reads its header and directory, nothing else.
PakOpening open_pak(const std::string& pak_path);

// Fills `palette` from the archive's "pics/colormap.pcx" entry. False (and `palette`
// untouched) when the archive cannot be opened or read, is no PAK, has no such entry,
// or the first entry of that name carries no palette trailer. Prints nothing.
bool load_pak_colormap(const std::string& pak_path, PcxPalette& palette);

}  // namespace walsmith
