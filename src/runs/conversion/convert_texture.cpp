// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/convert_texture.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/byte_buffer.h"
#include "common/file_system.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/size_limit.h"
#include "common/text_format.h"
#include "core/loading/ini_load.h"
#include "core/loading/tga_load.h"
#include "core/mips/mip_chain.h"
#include "core/palette/match_cache.h"
#include "core/quantise/alpha_rule.h"
#include "core/quantise/colour_choice.h"
#include "core/source/source_image.h"
#include "core/source/source_reduction.h"
#include "core/texture/texture_files.h"
#include "core/texture/texture_info.h"
#include "core/texture/texture_name.h"
#include "formats/wal/surface_bits.h"
#include "formats/wal/wal_header.h"
#include "runs/conversion/texture_writer.h"

namespace walsmith {

namespace {

// The folder that holds the TGA: the path up to its last "/", or its last backslash.
std::string texture_folder(const std::string& tga_path) {
    auto cut = tga_path.rfind('/');
    if (cut == std::string::npos) {
        cut = tga_path.rfind('\\');
    }
    return cut == std::string::npos ? tga_path : tga_path.substr(0, cut);
}

// The conversion's texts for a run-length stream it could not decode. After the gate only a
// failed allocation gets here, but the conversion stands alone too.
constexpr RleFaultTexts kStreamTexts = {
    "Skipping %s: truncated RLE packet header\n",
    "Skipping %s: invalid RLE packet run (count=%d)\n",
    "Skipping %s: truncated RLE pixel data\n",
    "Skipping %s: truncated raw RLE data\n",
};

bool is_power_of_two(uint32_t v) {
    return (v & (v - 1)) == 0;
}

}  // namespace

FolderIni read_folder_ini(const std::string& folder, const ConversionSettings& settings) {
    if (settings.skip_ini) {
        return {folder, std::nullopt};
    }
    return {folder, load_texture_ini(folder)};
}

bool convert_texture(const std::string& tga_path, std::vector<uint8_t> file_bytes,
                     const std::string& wal_path, const FolderIni& folder_ini, ConversionRun& run) {
    const auto tga = parse_tga(file_bytes);
    if (!tga) {
        return false;
    }
    const TgaHeader header = tga->header;
    const uint64_t source_count = tga_pixel_count(header);
    const unsigned pixel_size = tga_pixel_size(header);
    if (source_count >= kSizeLimit || source_count * pixel_size >= kSizeLimit) {
        return false;
    }
    if (tga_is_colour_mapped(header)) {
        auto image = run.settings.indexed ? indexed_tga_image(*tga) : std::nullopt;
        return image && convert_image(tga_path, std::move(*image), wal_path, folder_ini, run);
    }
    // Greyscale files that pass the gate have the true-colour layout and are read alike;
    // uncompressed data cut short (a file whose size could not be told) is refused silently
    // rather than padded.
    TgaPixels pixels = tga_pixels(*tga);
    if (pixels.outcome.fault != RleFault::none) {
        if (header.image_type == kTgaTrueColorRle) {
            run.sink.err(rle_fault_text(kStreamTexts, pixels.outcome, tga_path));
        }
        return false;
    }
    if (header.pixel_depth != 24 && header.pixel_depth != 32) {
        run.sink.err(
            format_text("Skipping %s (TGA must be 24-bit RGB or 32-bit RGBA)\n", tga_path.c_str()));
        return false;
    }
    SourceImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixel_size = pixel_size;
    image.pixels = pixels.pixels;
    // The decoded pixels of a run-length image move with the buffer they lie in.
    image.owned = std::move(pixels.decoded);
    return convert_image(tga_path, std::move(image), wal_path, folder_ini, run);
}

bool convert_png_texture(const std::string& png_path, std::vector<uint8_t> file_bytes,
                         const std::string& wal_path, const FolderIni& folder_ini,
                         ConversionRun& run) {
    PngDecode decode = decode_png(file_bytes);
    free_buffer(file_bytes);
    std::optional<SourceImage> image;
    if (decode.image) {
        image = png_source_image(std::move(*decode.image), run.settings.indexed);
        if (!image) {
            decode.fault = PngFault::out_of_memory;
        }
    }
    if (!image) {
        run.sink.err(
            format_text("Error: %s: %s\n", png_path.c_str(), png_fault_reason(decode.fault)));
        return false;
    }
    return convert_image(png_path, std::move(*image), wal_path, folder_ini, run);
}

bool convert_image(const std::string& source_path, SourceImage image, const std::string& wal_path,
                   const FolderIni& folder_ini, ConversionRun& run) {
    const ConversionSettings& settings = run.settings;
    const char* p = source_path.c_str();
    uint32_t width = image.width;
    uint32_t height = image.height;
    const unsigned pixel_size = image.pixel_size;
    const std::string name = derive_texture_name(source_path, run.game.textures);
    const auto rule =
        choose_pixel_rule(image.pixels, pixel_size, source_path, settings.alpha, run.sink);
    if (!rule) {
        return false;
    }
    if (settings.power_of_two && (!is_power_of_two(width) || !is_power_of_two(height))) {
        run.sink.err(format_text("Skipping %s (dimensions %dx%d not power-of-two)\n", p,
                                 static_cast<int>(width), static_cast<int>(height)));
        return false;
    }
    const std::string stored = stored_texture_name(name);
    TextureInfo info;
    bool listed = false;
    if (folder_ini.ini) {
        run.ini_found = true;
        listed = lookup_texture_info(*folder_ini.ini, folder_ini.folder, stored, info, run.sink);
    }
    if (settings.only_ini && !listed) {
        return false;
    }
    // From here on the source is the picture the WAL holds: reduced when it is scaled, which
    // leaves no indices of an indexed source to keep.
    if (const uint32_t scale = info.scale.value_or(settings.scale); scale > 1) {
        if (width % scale != 0 || height % scale != 0) {
            run.sink.err(
                format_text("Skipping %s (dimensions %dx%d are not multiples of the scale %u)\n", p,
                            static_cast<int>(width), static_cast<int>(height), scale));
            return false;
        }
        auto reduced = reduce_source(image.pixels, pixel_size, width, height, scale, *rule,
                                     settings.alpha.threshold);
        if (!reduced) {
            return false;
        }
        image.owned = std::move(*reduced);
        image.pixels = image.owned;
        image.indexed.reset();
        width /= scale;
        height /= scale;
    }
    const uint64_t count = uint64_t{width} * height;
    WalHeader wal = make_wal_header(name, width, height);
    const std::string next_frame = stored_texture_name(info.animation);
    std::copy(next_frame.begin(), next_frame.end(), wal.anim_name.begin());
    // One cache of matches for the texture: its levels meet many of its colours again.
    std::optional<MatchCache> matches;
    if (run.matcher.method() == MatchMethod::fast) {
        matches.emplace(run.matcher, count);
    }
    MatchCache* const shared = matches ? &*matches : nullptr;
    const MipAlpha alpha = *rule == PixelRule::colour ? MipAlpha::colour : MipAlpha::transparent255;
    ColourChoice choice{settings.match, settings.dither.value_or(0)};
    if (info.dither) {
        choice.dither = static_cast<int>(*info.dither);
    }
    // A caller that gives no perceptual matcher for a perceptual run gets one for the texture.
    std::optional<PerceptualMatcher> own_perceptual;
    const PerceptualMatcher* perceptual = run.perceptual;
    if (choice.match == MatchRule::perceptual && perceptual == nullptr) {
        perceptual = &own_perceptual.emplace(run.matcher.palette());
    }
    std::optional<KeptIndices> kept;
    if (image.indexed) {
        kept = kept_indices(*image.indexed, run.matcher.palette(), *rule);
    }
    std::optional<TextureColours> colours;
    std::vector<uint8_t> indices =
        make_level0(image.pixels, pixel_size, width, height, *rule, settings.alpha.threshold,
                    choice, run.matcher, perceptual, shared, colours, kept ? &*kept : nullptr);
    kept.reset();
    image = {};

    if (settings.wal_json && listed) {
        if (const std::string sidecar = wal_json_path(source_path);
            lands_inside(sidecar, run.game.real_path)) {
            write_wal_json(source_path, info, run.sink);
        } else {
            run.sink.err(outside_game_report(sidecar, "written"));
        }
    }
    if (settings.q2_flags) {
        info.flags &= kQuake2SurfaceFlags;
        info.contents &= kQuake2Contents;
    }
    wal.flags = info.flags;
    wal.contents = info.contents;
    wal.value = info.value;

    if (!lands_inside(wal_path, run.game.real_path)) {
        run.sink.err(outside_game_report(wal_path, "written"));
        return false;
    }
    const auto levels =
        colours ? build_chosen_mip_chain(std::move(indices), width, height, *colours, *matches)
                : build_mip_chain(std::move(indices), width, height, run.matcher, alpha, shared);
    if (!levels || !write_wal(wal_path, wal, *levels, run.sink)) {
        return false;
    }
    if (stored != name) {
        run.sink.err(format_text(
            "Warning: %s: texture name '%s' is longer than 31 characters; stored as '%s'\n", p,
            name.c_str(), stored.c_str()));
    }
    if (next_frame != info.animation) {
        run.sink.err(format_text(
            "Warning: %s: next frame '%s' is longer than 31 characters; stored as '%s'\n", p,
            info.animation.c_str(), next_frame.c_str()));
    }
    run.sink.out(format_text("Converted %s -> %s\n", p, wal_path.c_str()));
    return true;
}

bool convert_texture(const std::string& tga_path, const std::string& wal_path, ConversionRun& run) {
    TgaLoad load = load_tga(tga_path);
    if (!load.opened) {
        run.sink.err(errno_report("open TGA", tga_path, load.error_number));
        return false;
    }
    return convert_texture(tga_path, std::move(load.bytes), wal_path,
                           read_folder_ini(texture_folder(tga_path), run.settings), run);
}

}  // namespace walsmith
