/*
 * Turns one TGA into a WAL file, with an optional JSON sidecar. The pixels are read, given an
 * alpha rule, matched to palette indices and built into mip levels, while the texture's ini entry
 * supplies the flags, contents and value of the header. Cheap refusals come before the colour
 * matching, and the WAL is written last. False covers both a deliberate skip and a failure, and
 * some of these paths print nothing.
 */
#include "wal/convert_texture.h"

#include <cerrno>
#include <vector>

#include "common/file_system.h"
#include "common/input_file.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "tga/tga_reader.h"
#include "wal/alpha_rule.h"
#include "wal/quantise.h"
#include "wal/texture_info.h"
#include "wal/wal_texture.h"

namespace {

// WAL offsets are 32-bit, so larger images are refused like a failed allocation.
constexpr uint64_t kSizeLimit = uint64_t{1} << 31;

// The folder that holds the TGA: the path up to its last "/", or its last backslash.
std::string texture_folder(const std::string& tga_path) {
    // A backslash counts only when the path has no "/" at all: `a/b\c.tga` gives `a`. With
    // neither, the whole path is returned.
    auto cut = tga_path.rfind('/');
    if (cut == std::string::npos) {
        cut = tga_path.rfind('\\');
    }
    return cut == std::string::npos ? tga_path : tga_path.substr(0, cut);
}

// Every pattern takes the path first and one also takes the count; the caller passes both each
// time, as printf ignores surplus arguments.
const char* rle_message(RleFault fault) {
    switch (fault) {
        case RleFault::no_packet_byte:
            return "Skipping %s: truncated RLE packet header\n";
        case RleFault::run_past_end:
            return "Skipping %s: invalid RLE packet run (count=%d)\n";
        case RleFault::short_run_value:
            return "Skipping %s: truncated RLE pixel data\n";
        default:
            return "Skipping %s: truncated raw RLE data\n";
    }
}

// The pixels in file order; nothing after printing why a run-length stream broke.
// Greyscale files that pass validation have the true-colour layout and are read alike;
// uncompressed data cut short after validation is refused silently rather than padded.
std::optional<std::vector<uint8_t>> read_pixels(InputFile& file, const TgaHeader& header,
                                                const std::string& path, MessageSink& sink) {
    std::vector<uint8_t> pixels;
    const RleOutcome outcome = read_tga_pixels(file, header, pixels);
    if (outcome.fault == RleFault::none) {
        return pixels;
    }
    if (header.image_type == kTgaTrueColorRle) {
        sink.err(format_text(rle_message(outcome.fault), path.c_str(),
                             static_cast<int>(outcome.packet_pixels)));
    }
    return std::nullopt;
}

bool is_power_of_two(uint32_t v) {
    // Clearing the lowest set bit leaves nothing for a power of two: 64 & 63 is 0, but 96 & 95 is
    // 64.
    return (v & (v - 1)) == 0;
}

}  // namespace

GameFolder locate_game_folder(const std::string& rootpath) {
    int ignored = 0;
    return {rootpath + "/textures", real_path(rootpath, ignored).value_or("")};
}

bool convert_texture(const std::string& tga_path, const std::string& wal_path, ConversionRun& run) {
    const RunOptions& options = run.options;
    const char* p = tga_path.c_str();
    int error_number = 0;
    auto file = InputFile::open(tga_path, error_number);
    if (!file) {
        run.sink.err(errno_report("open TGA", tga_path, error_number));
        return false;
    }
    const auto header = read_tga_header(*file);
    if (!header) {
        return false;
    }
    const uint64_t count = tga_pixel_count(*header);
    const unsigned pixel_size = tga_pixel_size(*header);
    // The count is tested by itself first, which keeps the product within 64 bits and also bounds
    // an image whose pixel size is 0. A 32768x32768 image passes that test with 2^30 pixels, but
    // at 3 bytes each it is refused.
    if (count >= kSizeLimit || count * pixel_size >= kSizeLimit) {
        return false;
    }
    const std::string name = derive_texture_name(tga_path, run.game.textures);
    const std::string folder = texture_folder(tga_path);
    auto pixels = read_pixels(*file, *header, tga_path, run.sink);
    // The pixels are in memory by now, so the file is not held open through the slow steps.
    file.reset();
    if (!pixels) {
        return false;
    }
    // Must come before the alpha rule, which takes any pixel size but 3 as four bytes. As it
    // follows the read, a broken run-length stream is reported ahead of a wrong depth.
    if (header->pixel_depth != 24 && header->pixel_depth != 32) {
        run.sink.err(format_text("Skipping %s (TGA must be 24-bit RGB or 32-bit RGBA)\n", p));
        return false;
    }
    const auto rule = choose_pixel_rule(*pixels, pixel_size, tga_path, options, run.sink);
    if (!rule) {
        return false;
    }
    if (options.powerof2 && (!is_power_of_two(header->width) || !is_power_of_two(header->height))) {
        run.sink.err(format_text("Skipping %s (dimensions %dx%d not power-of-two)\n", p,
                                 static_cast<int>(header->width),
                                 static_cast<int>(header->height)));
        return false;
    }
    std::vector<uint8_t> indices =
        quantise_pixels(*pixels, pixel_size, *rule, options.alpha_threshold, run.matcher);
    // Frees the source pixels before the mip levels need memory; only `indices` is used from here
    // on.
    pixels.reset();

    WalHeader wal = make_wal_header(name, header->width, header->height);
    TextureInfo info;
    bool listed = false;
    if (!options.skipini) {
        // The lookup uses the name as the header holds it, so the header has to be made first.
        listed = lookup_texture_info(folder, wal.name.data(), info, run.ini_found, run.sink);
    }
    // Placed ahead of both writes, so an unlisted texture leaves no file behind. With `skipini`
    // set nothing is ever listed, and `onlyini` then turns every texture away.
    if (options.onlyini && !listed) {
        return false;
    }
    // The sidecar gets the ini values before `q2flags` masks them, so moving this block down would
    // change its contents. A sidecar that would land outside the game folder is reported, but the
    // WAL is still made.
    if (options.wal_json && listed) {
        if (const std::string sidecar = wal_json_path(tga_path);
            lands_inside(sidecar, run.game.real_path)) {
            write_wal_json(tga_path, info, run.sink);
        } else {
            run.sink.err(outside_game_report(sidecar, "written"));
        }
    }
    if (options.q2flags) {
        // Only the low 10 bits of the flags and the low 6 of the contents reach the WAL: flags of
        // 0x401 become 0x001.
        info.flags &= 0x3FF;
        info.contents &= 0x3F;
    }
    wal.flags = info.flags;
    wal.contents = info.contents;
    wal.value = info.value;

    if (!lands_inside(wal_path, run.game.real_path)) {
        run.sink.err(outside_game_report(wal_path, "written"));
        return false;
    }
    // The cutout and mask rules share one way of averaging; only plain colour takes the other.
    const MipAlpha alpha = *rule == PixelRule::colour ? MipAlpha::colour : MipAlpha::transparent255;
    const auto levels =
        build_mip_chain(std::move(indices), header->width, header->height, run.matcher, alpha);
    // A chain that could not be built ends here before it is dereferenced, and no WAL is written.
    if (!levels || !write_wal(wal_path, wal, *levels, run.sink)) {
        return false;
    }
    // Reached only once the WAL is written, so the warning speaks of a name that really was
    // stored.
    if (const std::string stored = stored_texture_name(name); stored != name) {
        run.sink.err(format_text(
            "Warning: %s: texture name '%s' is longer than 31 characters; stored as '%s'\n", p,
            name.c_str(), stored.c_str()));
    }
    run.sink.out(format_text("Converted %s -> %s\n", p, wal_path.c_str()));
    return true;
}
