// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/replacement_images.h"

#include <optional>
#include <string_view>

#include "common/file_load.h"
#include "common/text_format.h"
#include "formats/jpeg/jpeg_size.h"
#include "formats/png/png_file.h"
#include "formats/tga/tga_file.h"
#include "formats/wal/wal_file.h"

namespace walsmith {

namespace {

// The signature and the IHDR chunk.
constexpr uint64_t kPngHeadBytes = 33;
// A JPEG's frame header comes after its APPn segments (64 KiB at most each); one further in
// is not looked for.
constexpr uint64_t kJpegHeadBytes = uint64_t{1} << 20;

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The header of a WAL whose sides can be drawn; nothing for one too short or of side 0.
std::optional<WalHeader> drawable_header(std::span<const uint8_t> bytes) {
    const WalParse parse = parse_wal(bytes);
    if (parse.fault == WalFault::short_header || parse.fault == WalFault::zero_size ||
        parse.fault == WalFault::too_large) {
        return std::nullopt;
    }
    return wal_header_of(bytes);
}

void check_image(const std::string& path, const ImageSize& image, const WalHeader& wal,
                 std::vector<Finding>& findings) {
    if (image.width == 0 || image.height == 0) {
        return;
    }
    const std::string sizes =
        format_text("is %ux%u, its WAL %ux%u", image.width, image.height, wal.width, wal.height);
    if (image.width < wal.width || image.height < wal.height) {
        findings.push_back(
            {FindingCode::image_smaller, path, 0,
             sizes + ": engines draw an image in place of its WAL only when it is at least as "
                     "large, so they ignore this one"});
    } else if (uint64_t{image.width} * wal.height != uint64_t{image.height} * wal.width) {
        findings.push_back(
            {FindingCode::image_aspect, path, 0,
             sizes + ": engines stretch an image drawn in place of its WAL over the WAL's "
                     "texture coordinates, so this one shows out of proportion; give it the "
                     "WAL's proportions"});
    }
}

}  // namespace

void check_replacement_images(const std::string& wal_path, std::span<const uint8_t> wal_bytes,
                              const std::string* tga_path, std::span<const uint8_t> tga_bytes,
                              std::vector<Finding>& findings) {
    const auto wal = drawable_header(wal_bytes);
    if (!wal) {
        return;
    }
    if (tga_path != nullptr) {
        if (const auto tga = parse_tga(tga_bytes)) {
            check_image(*tga_path, {tga->header.width, tga->header.height}, *wal, findings);
        }
    }
    const std::string base = wal_path.substr(0, wal_path.size() - std::string_view(".wal").size());
    int error_number = 0;
    const std::string png_path = base + ".png";
    if (const auto head = load_file(png_path, kPngHeadBytes, error_number)) {
        if (const PngInspection png = inspect_png(*head); png.header) {
            check_image(png_path, {png.header->width, png.header->height}, *wal, findings);
        }
    }
    const std::string jpeg_path = base + ".jpg";
    if (const auto head = load_file(jpeg_path, kJpegHeadBytes, error_number)) {
        if (const JpegSize jpeg = read_jpeg_size(*head); jpeg.fault == JpegFault::none) {
            check_image(jpeg_path, {jpeg.width, jpeg.height}, *wal, findings);
        }
    }
}

}  // namespace walsmith
