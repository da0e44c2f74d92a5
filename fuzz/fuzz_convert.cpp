// validate_tga and convert_texture on arbitrary bytes. The first input byte picks the run's
// options (only combinations the front end lets through); the rest is the TGA file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "common/message_sink.h"
#include "palette/nearest_color.h"
#include "scratch_folder.h"
#include "tga/tga_validate.h"
#include "wal/convert_texture.h"

namespace {

RunOptions options_from(uint8_t bits) {
    RunOptions options;
    options.onlyalpha = (bits & 0x01) != 0;
    options.skipalpha = (bits & 0x02) != 0 && !options.onlyalpha;
    options.alphathreshsemi_given = (bits & 0x04) != 0 && !options.skipalpha;
    options.alphathresh_given = (bits & 0x04) != 0 && !options.skipalpha;
    if (options.alphathresh_given) {
        options.alpha_threshold = 128;
        options.semi_threshold = 200;
    }
    options.powerof2 = (bits & 0x08) != 0;
    options.q2flags = (bits & 0x10) != 0;
    options.onlyini = (bits & 0x20) != 0;
    options.wal_json = (bits & 0x40) != 0;
    options.skipini = (bits & 0x80) != 0 && !options.onlyini && !options.wal_json;
    return options;
}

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
    static const std::string ini = [] {
        const std::string text = "[in]\nFlags=1025\nContents=65\nValue=7\n";
        return write_scratch_file("textures/textureinfo.ini",
                                  reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }();
    (void)ini;
    const RunOptions options = options_from(data[0]);
    remove_scratch_file("textures/in.wal");
    remove_scratch_file("textures/in.wal_json");
    const std::string tga = write_scratch_file("textures/in.tga", data + 1, size - 1);
    const std::string wal = scratch_folder() + "/textures/in.wal";

    BufferSink sink;
    static const GameFolder game = locate_game_folder(scratch_folder());
    ConversionRun run{options, matcher, sink, game};
    validate_tga(tga, sink);
    // The converter must also stand alone: the walk validates first, but nothing relies on it.
    const bool converted = convert_texture(tga, wal, run);
    if (converted) {
        std::error_code error;
        const auto written = std::filesystem::file_size(wal, error);
        if (error || size < 1 + 18 || written != wal_size(data + 1, size - 1)) {
            std::abort();  // reported as written, but the WAL is missing or of the wrong size
        }
    }
    return 0;
}
