// SPDX-License-Identifier: GPL-2.0-or-later
// The figures of bench/quality, from the library's own measures.
//
//   walsmith_bench_quality pairs LIST   for each line "WIDTH<tab>HEIGHT<tab>SOURCE<tab>RESULT"
//                                       of LIST (two raw files of 8-bit RGB, top row first),
//                                       one line of JSON: compared, delta_e, blurred_delta_e
//                                       and ssim, every pixel compared
//   walsmith_bench_quality palette      the built-in Quake II palette's 768 bytes to stdout
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/palette/palette.h"
#include "core/perceptual/picture_difference.h"

namespace {

// Measures how far pairs of raw pictures differ, or dumps a palette, with main choosing the mode
// and returning the exit status: 2 for wrong usage, 1 for a failure met on the way. For each list
// line, measure_pairs loads both files whole through read_file and hands them to the measures only
// after their lengths match the stated dimensions. The first bad line ends the run, after the JSON
// of the pairs before it has gone to stdout. The two picture buffers are reused from line to line.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // An unopened stream yields no bytes, so is_open is what tells a missing file from an empty
    // one.
    return !file.bad() && file.is_open();
}

int measure_pairs(const char* list_path) {
    std::ifstream list(list_path);
    if (!list) {
        std::cerr << "cannot read " << list_path << "\n";
        return 1;
    }
    std::string line;
    std::vector<uint8_t> source;
    std::vector<uint8_t> result;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string width_text;
        std::string height_text;
        std::string source_path;
        std::string result_path;
        // The first three fields end at a tab and the last takes the rest of the line, so only the
        // result path may itself contain tabs. An empty line or a missing field fails here.
        if (!std::getline(fields, width_text, '\t') || !std::getline(fields, height_text, '\t') ||
            !std::getline(fields, source_path, '\t') || !std::getline(fields, result_path)) {
            std::cerr << "not a pair: " << line << "\n";
            return 1;
        }
        const auto width = static_cast<uint32_t>(std::stoul(width_text));
        const auto height = static_cast<uint32_t>(std::stoul(height_text));
        // Widening the first factor makes the whole product a size_t instead of a 32-bit value;
        // 64x32 gives 6144 bytes.
        const size_t size = size_t{width} * height * 3;
        if (!read_file(source_path, source) || !read_file(result_path, result) ||
            source.size() != size || result.size() != size) {
            std::cerr << "not two " << width << "x" << height << " RGB pictures: " << source_path
                      << ", " << result_path << "\n";
            return 1;
        }
        // One mark per pixel, not per byte: 64x32 needs 2048.
        const std::vector<uint8_t> compared(size_t{width} * height, 1);
        const walsmith::PictureDifference d =
            walsmith::picture_difference(source, result, compared, width, height);
        const double ssim = walsmith::luminance_ssim(source, result, compared, width, height);
        std::printf(
            "{\"compared\": %llu, \"delta_e\": %.9g, \"blurred_delta_e\": %.9g, \"ssim\": %.9g}\n",
            static_cast<unsigned long long>(d.compared), d.delta_e, d.blurred_delta_e, ssim);
    }
    // Output still buffered may fail to go out only now, and that must not end as status 0.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments the mode is empty, matches neither name and falls through to the usage
    // text.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pairs" && argc == 3) {
        return measure_pairs(argv[2]);
    }
    if (mode == "palette" && argc == 2) {
        const walsmith::Palette& palette = walsmith::builtin_q2_palette;
        return std::fwrite(palette.data(), 1, palette.size(), stdout) == palette.size() &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
    }
    std::cerr << "usage: walsmith_bench_quality pairs LIST | palette\n";
    return 2;
}
