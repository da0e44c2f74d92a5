// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/loading/pak_archive.h"

#include <string_view>
#include <vector>

#include "formats/pcx/pcx_trailer.h"

namespace walsmith {

namespace {

constexpr std::string_view kColormapEntry = "pics/colormap.pcx";

// Reads one run of the archive; the extent has already been checked against the file size.
bool read_extent(InputFile& file, const PakExtent& extent, std::vector<uint8_t>& buffer) {
    return file.seek(extent.offset) && read_exactly(file, extent.size, buffer);
}

PakOpening failed(PakFault fault, int error_number = 0) {
    return {std::nullopt, fault, error_number};
}

}  // namespace

// Only the header and the directory are read, never the whole archive.
PakOpening open_pak(const std::string& pak_path) {
    int error_number = 0;
    auto file = InputFile::open(pak_path, error_number);
    if (!file) {
        return failed(PakFault::cannot_open, error_number);
    }
    const auto file_size = file->size();
    if (!file_size) {
        return failed(PakFault::unknown_size);
    }
    std::vector<uint8_t> bytes;
    if (!read_exactly(*file, kPakHeaderSize, bytes)) {
        return failed(PakFault::short_header);
    }
    const auto header = parse_pak_header(bytes);
    if (!header) {
        return failed(PakFault::not_pak);
    }
    OpenPak pak{std::move(*file), *file_size, {}};
    if (header->dir_length >= 0 && header->dir_length < static_cast<int32_t>(kPakEntrySize)) {
        return {std::move(pak)};
    }
    if (header->dir_offset < 0 || header->dir_length < 0) {
        return failed(PakFault::negative_directory);
    }
    const auto directory = pak_directory_extent(*header, *file_size);
    if (!directory) {
        return failed(PakFault::directory_past_end);
    }
    if (!read_extent(pak.file, *directory, bytes)) {
        return failed(PakFault::unreadable_directory);
    }
    pak.entries = parse_pak_directory(bytes);
    return {std::move(pak)};
}

// Besides the directory only the end of the one entry is read.
bool load_pak_colormap(const std::string& pak_path, PcxPalette& palette) {
    auto opening = open_pak(pak_path);
    if (!opening.pak) {
        return false;
    }
    OpenPak& pak = *opening.pak;
    const PakEntry* entry = find_pak_entry(pak.entries, kColormapEntry);
    if (entry == nullptr) {
        return false;
    }
    // The trailer rule looks at nothing but the entry's last 769 bytes, so only those are read.
    const auto data = pak_entry_extent(*entry, pak.size);
    if (!data || data->size < kPcxTrailerSize) {
        return false;
    }
    const PakExtent trailer{data->offset + data->size - kPcxTrailerSize, kPcxTrailerSize};
    std::vector<uint8_t> bytes;
    if (!read_extent(pak.file, trailer, bytes)) {
        return false;
    }
    const auto found = pcx_trailer_palette(bytes);
    if (!found) {
        return false;
    }
    palette = *found;
    return true;
}

}  // namespace walsmith
