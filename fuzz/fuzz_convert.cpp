// SPDX-License-Identifier: GPL-2.0-or-later
// The conversion gate, the conversion's plan and its writer on arbitrary bytes. The first
// input byte picks the run's settings (only combinations the front end lets through); the
// rest is the TGA file, handed over in memory, or a PNG file (-png) when it starts with the
// PNG signature. The WAL (and sidecar) are written to a scratch folder.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <vector>

#include "common/message_sink.h"
#include "core/conversion/conversion_plan.h"
#include "core/game/game_folder.h"
#include "core/palette/nearest_color.h"
#include "core/source/tga_gate.h"
#include "dense_png.h"
#include "formats/png/png_file.h"
#include "runs/conversion/texture_writer.h"
#include "scratch_folder.h"

using namespace walsmith;

namespace {

ConversionSettings settings_from(uint8_t bits) {
    ConversionSettings settings;
    settings.alpha.only = (bits & 0x01) != 0;
    settings.alpha.skip = (bits & 0x02) != 0 && !settings.alpha.only;
    if ((bits & 0x04) != 0 && !settings.alpha.skip) {
        settings.alpha.threshold = 128;
        settings.alpha.semi_threshold = 200;
    }
    settings.power_of_two = (bits & 0x08) != 0;
    settings.q2_flags = (bits & 0x10) != 0;
    settings.only_ini = (bits & 0x20) != 0;
    settings.wal_json = (bits & 0x40) != 0;
    settings.skip_ini = (bits & 0x80) != 0 && !settings.only_ini && !settings.wal_json;
    settings.indexed = (bits & 0x80) != 0;
    return settings;
}

bool is_png(std::span<const uint8_t> bytes) {
    return bytes.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

constexpr char kIni[] = "[in]\nFlags=1025\nContents=65\nValue=7\n";

uint64_t wal_size(const uint8_t* tga, size_t size) {
    const uint64_t width = tga[12] | (tga[13] << 8);
    const uint64_t height = tga[14] | (tga[15] << 8);
    const uint64_t n = size >= 18 ? width * height : 0;
    return 100 + n + n / 4 + n / 16 + n / 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static const ColorMatcher matcher(builtin_q2_palette);
    // The folder the WAL is written to; nothing reads the placeholder.
    static const std::string folder = [] {
        const std::string placeholder = write_scratch_file("textures/placeholder", nullptr, 0);
        return placeholder.substr(0, placeholder.rfind('/'));
    }();
    static const FolderIni ini{
        folder, parse_ini(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kIni),
                                                   sizeof kIni - 1))};
    const ConversionSettings settings = settings_from(data[0]);
    remove_scratch_file("textures/in.wal");
    remove_scratch_file("textures/in.wal_json");
    const std::string tga = folder + "/in.tga";
    const std::string wal = folder + "/in.wal";

    const TgaLoad load{true, 0, std::vector<uint8_t>(data + 1, data + size), size - 1};
    BufferSink sink;
    WriteFailures failures;
    static const GameFolder game = locate_game_folder(scratch_folder());
    const ConversionContext context{settings, matcher, game.textures};
    const FolderIni& folder_ini = settings.skip_ini ? FolderIni{folder, std::nullopt} : ini;
    if (is_png(load.bytes)) {
        if (inflates_past(load.bytes, kFuzzInflateLimit)) {
            return 0;
        }
        const std::string png = folder + "/in.png";
        const ConversionPlan plan =
            plan_conversion({png, kind_of_file(png), load.bytes}, wal, folder_ini, context);
        if (carry_out_plan(plan, game.real_path, sink, failures)) {
            const auto inspection = inspect_png(load.bytes);
            const uint64_t n = uint64_t{inspection.header->width} * inspection.header->height;
            std::error_code error;
            if (std::filesystem::file_size(wal, error) != 100 + n + n / 4 + n / 16 + n / 64 ||
                error) {
                std::abort();
            }
        }
        return 0;
    }
    validate_tga(load, tga, sink,
                 settings.indexed ? ColourMapped::accepted : ColourMapped::refused);
    // The converter must also stand alone: the walk validates first, but nothing relies on it.
    const ConversionPlan plan =
        plan_conversion({tga, kind_of_file(tga), load.bytes}, wal, folder_ini, context);
    const bool converted = carry_out_plan(plan, game.real_path, sink, failures);
    if (converted) {
        std::error_code error;
        const auto written = std::filesystem::file_size(wal, error);
        if (error || size < 1 + 18 || written != wal_size(data + 1, size - 1)) {
            std::abort();  // reported as written, but the WAL is missing or of the wrong size
        }
    }
    return 0;
}
