#include "preview/wal_picture.h"

#include <cstring>

#include "common/input_file.h"
#include "common/text_format.h"

namespace {

// Same bound as the converter, which never writes a larger level 0.
constexpr uint64_t kSizeLimit = uint64_t{1} << 31;

uint64_t level_pixels(const WalHeader& header, int level) {
    return static_cast<uint64_t>(level_width(header, level)) * level_height(header, level);
}

}  // namespace

std::optional<WalPicture> read_wal_picture(const std::string& path, std::string& problem) {
    int error_number = 0;
    auto file = InputFile::open(path, error_number);
    if (!file) {
        problem = format_text("cannot open WAL: %s", std::strerror(error_number));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    const auto file_size = file->size();
    if (!file_size || !read_exactly(*file, kWalHeaderSize, bytes)) {
        problem = "WAL header is cut short";
        return std::nullopt;
    }
    std::array<uint8_t, kWalHeaderSize> raw{};
    std::memcpy(raw.data(), bytes.data(), raw.size());
    WalPicture picture;
    picture.header = parse_wal_header(raw);
    if (level_pixels(picture.header, 0) >= kSizeLimit) {
        problem = "WAL is too large to show";
        return std::nullopt;
    }
    for (int level = 0; level < kMipLevels; ++level) {
        const uint64_t offset = picture.header.mip_offsets[static_cast<size_t>(level)];
        const uint64_t count = level_pixels(picture.header, level);
        if (offset + count > *file_size) {
            problem = format_text("WAL level %d lies past the end of the file", level);
            return std::nullopt;
        }
        if (!file->seek(offset) ||
            !read_exactly(*file, count, picture.levels[static_cast<size_t>(level)])) {
            problem = format_text("WAL level %d could not be read", level);
            return std::nullopt;
        }
    }
    return picture;
}
