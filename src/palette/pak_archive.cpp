#include "palette/pak_archive.h"

#include <string_view>
#include <vector>

#include "common/input_file.h"
#include "palette/pak_directory.h"
#include "palette/pcx_trailer.h"

namespace {

constexpr std::string_view kColormapEntry = "pics/colormap.pcx";

// Reads one run of the archive; the extent has already been checked against the file size.
bool read_extent(InputFile& file, const PakExtent& extent, std::vector<uint8_t>& buffer) {
    return file.seek(extent.offset) && read_exactly(file, extent.size, buffer);
}

}  // namespace

// Only the header, the directory and the end of the one entry are read, never the whole archive.
bool load_pak_colormap(const std::string& pak_path, Palette& palette) {
    auto file = InputFile::open(pak_path);
    if (!file) {
        return false;
    }
    const auto file_size = file->size();
    std::vector<uint8_t> bytes;
    if (!file_size || !read_exactly(*file, kPakHeaderSize, bytes)) {
        return false;
    }
    const auto header = parse_pak_header(bytes);
    if (!header) {
        return false;
    }
    const auto directory = pak_directory_extent(*header, *file_size);
    if (!directory || !read_extent(*file, *directory, bytes)) {
        return false;
    }
    const auto entries = parse_pak_directory(bytes);
    const PakEntry* entry = find_pak_entry(entries, kColormapEntry);
    if (entry == nullptr) {
        return false;
    }
    // The trailer rule looks at nothing but the entry's last 769 bytes, so only those are read.
    const auto data = pak_entry_extent(*entry, *file_size);
    if (!data || data->size < kPcxTrailerSize) {
        return false;
    }
    const PakExtent trailer{data->offset + data->size - kPcxTrailerSize, kPcxTrailerSize};
    if (!read_extent(*file, trailer, bytes)) {
        return false;
    }
    const auto found = pcx_trailer_palette(bytes);
    if (!found) {
        return false;
    }
    palette = *found;
    return true;
}
