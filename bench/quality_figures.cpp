// SPDX-License-Identifier: GPL-2.0-or-later
// The figures of bench/quality, from the library's own measures.
//
//   walsmith_bench_quality pairs LIST   for each line "WIDTH<tab>HEIGHT<tab>SOURCE<tab>RESULT"
//                                       of LIST (two raw files of 8-bit RGB, top row first),
//                                       one line of JSON: compared, delta_e, blurred_delta_e,
//                                       ssim and p999_delta_e (the 99.9th percentile of the
//                                       per-pixel CIEDE2000, nearest rank), every pixel compared
//   walsmith_bench_quality palette      the built-in Quake II palette's 768 bytes to stdout
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/palette/palette.h"
#include "core/perceptual/cie_lab.h"
#include "core/perceptual/ciede2000.h"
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

// The value below which 99.9% of the pixels' CIEDE2000 differences lie, by nearest rank (the
// ceil(0.999 n)-th smallest): a dithered picture's outliers, which a mean hides.
double percentile_999(const std::vector<uint8_t>& source, const std::vector<uint8_t>& result) {
    const size_t pixels = source.size() / 3;
    if (pixels == 0) {
        return 0.0;
    }
    std::vector<double> differences(pixels, 0.0);
    // A picture meets few pairs of colours over and over: each is taken once.
    std::unordered_map<uint64_t, double> known;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* s = &source[i * 3];
        const uint8_t* r = &result[i * 3];
        if (std::equal(s, s + 3, r)) {
            continue;
        }
        const uint64_t pair = uint64_t{s[0]} << 40 | uint64_t{s[1]} << 32 | uint64_t{s[2]} << 24 |
                              uint64_t{r[0]} << 16 | uint64_t{r[1]} << 8 | r[2];
        auto [at, fresh] = known.try_emplace(pair, 0.0);
        if (fresh) {
            at->second = walsmith::ciede2000(walsmith::lab_from_srgb(s[0], s[1], s[2]),
                                             walsmith::lab_from_srgb(r[0], r[1], r[2]));
        }
        differences[i] = at->second;
    }
    const auto rank = static_cast<size_t>(std::ceil(0.999 * static_cast<double>(pixels)));
    const auto nth = differences.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    std::nth_element(differences.begin(), nth, differences.end());
    return *nth;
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
        if (!std::getline(fields, width_text, '\t') || !std::getline(fields, height_text, '\t') ||
            !std::getline(fields, source_path, '\t') || !std::getline(fields, result_path)) {
            std::cerr << "not a pair: " << line << "\n";
            return 1;
        }
        const auto width = static_cast<uint32_t>(std::stoul(width_text));
        const auto height = static_cast<uint32_t>(std::stoul(height_text));
        const size_t size = size_t{width} * height * 3;
        if (!read_file(source_path, source) || !read_file(result_path, result) ||
            source.size() != size || result.size() != size) {
            std::cerr << "not two " << width << "x" << height << " RGB pictures: " << source_path
                      << ", " << result_path << "\n";
            return 1;
        }
        const std::vector<uint8_t> compared(size_t{width} * height, 1);
        const walsmith::PictureDifference d =
            walsmith::picture_difference(source, result, compared, width, height);
        const double ssim = walsmith::luminance_ssim(source, result, compared, width, height);
        std::printf(
            "{\"compared\": %llu, \"delta_e\": %.9g, \"blurred_delta_e\": %.9g, \"ssim\": %.9g, "
            "\"p999_delta_e\": %.9g}\n",
            static_cast<unsigned long long>(d.compared), d.delta_e, d.blurred_delta_e, ssim,
            percentile_999(source, result));
    }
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
