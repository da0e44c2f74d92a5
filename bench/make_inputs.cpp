// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the inputs that bench/run times the binary on:
//   walsmith_bench_inputs tree FOLDER      a game folder of 200 mixed textures
//   walsmith_bench_inputs realtree FOLDER  a game folder laid out like a real texture pack
//   walsmith_bench_inputs initree FOLDER   5,000 small textures beside a 200 KB textureinfo.ini
//   walsmith_bench_inputs large FOLDER     a game folder with one 4096 x 4096 32-bit texture
//   walsmith_bench_inputs memory FOLDER    the peak-memory cases (memory_inputs.h)
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_images.h"
#include "memory_inputs.h"

namespace {

bool make_folder(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool write_text(const std::string& path, const std::string& text) {
    return write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

struct Size {
    uint16_t width, height;
    int count;
};

// 200 textures of about 20 million pixels in all: mostly small and middle sizes, a few large.
constexpr Size kSizes[] = {{1024, 1024, 6}, {512, 512, 24}, {512, 256, 20}, {256, 256, 50},
                           {256, 128, 30},  {128, 128, 40}, {128, 64, 15},  {64, 64, 15}};

bool write_tree(const std::string& root) {
    const std::string textures = root + "/textures";
    if (!make_folder(root) || !make_folder(textures)) {
        return false;
    }
    int index = 0;
    for (const Size& size : kSizes) {
        for (int i = 0; i < size.count; ++i, ++index) {
            const std::string set = textures + "/set" + std::to_string(index % 10);
            if (!make_folder(set)) {
                return false;
            }
            // A third photographic, a quarter 32-bit with cutouts, a fifth run-length encoded.
            const bool photo = index % 3 == 0;
            const bool alpha = index % 4 == 1;
            const bool rle = index % 5 == 2;
            const auto seed = static_cast<uint32_t>(index + 1);
            const BenchImage image =
                photo ? photographic_texture(size.width, size.height, seed, alpha)
                      : typical_texture(size.width, size.height, seed, alpha);
            const std::string name = set + "/tex" + std::to_string(index) + ".tga";
            if (!write_file(name, tga_file(image, rle))) {
                return false;
            }
        }
    }
    for (int s = 0; s < 10; s += 3) {
        const std::string ini = "[tex" + std::to_string(s) + "]\nFlags=8\nValue=3\n\n[tex" +
                                std::to_string(s + 10) + "]\nContents=1\n";
        const std::string path = textures + "/set" + std::to_string(s) + "/textureinfo.ini";
        if (!write_text(path, ini)) {
            return false;
        }
    }
    return true;
}

// No real pack is in the repository, so this stands in for one: 255 textures in 15 folders of
// 8 to 30, mostly 64 x 64 to 256 x 256 (a few 32 x 32 and 512 x 512), a third photographic,
// the grates and fences 32-bit cutouts, a sixth run-length encoded, and in each folder a
// textureinfo.ini with a few sections: its lights, its grates and one stale entry.
constexpr const char* kRealFolders[] = {"city1", "city2", "docks",  "sewer",  "metal",
                                        "wood",  "brick", "office", "street", "sky",
                                        "water", "trim",  "sign",   "bar",    "steel"};
constexpr int kRealCounts[] = {12, 20, 17, 25, 9, 17, 30, 14, 17, 22, 8, 16, 19, 11, 18};
constexpr const char* kRealNames[] = {"wall", "floor", "trim",  "light",
                                      "door", "crate", "grate", "fence"};
constexpr Size kRealSizes[] = {
    {64, 64, 0},   {128, 128, 0}, {256, 256, 0}, {128, 64, 0},  {64, 128, 0}, {256, 128, 0},
    {128, 128, 0}, {64, 64, 0},   {128, 256, 0}, {256, 256, 0}, {32, 32, 0},  {128, 128, 0},
    {64, 32, 0},   {256, 64, 0},  {128, 128, 0}, {512, 512, 0}, {64, 64, 0}};

bool write_real_tree(const std::string& root) {
    const std::string textures = root + "/textures";
    if (!make_folder(root) || !make_folder(textures)) {
        return false;
    }
    int index = 0;
    for (size_t f = 0; f < std::size(kRealFolders); ++f) {
        const std::string folder = textures + "/" + kRealFolders[f];
        if (!make_folder(folder)) {
            return false;
        }
        std::string ini;
        for (int j = 0; j < kRealCounts[f]; ++j, ++index) {
            const std::string kind = kRealNames[j % std::size(kRealNames)];
            const std::string name = kind + std::to_string(j / std::size(kRealNames) + 1);
            const Size& size = kRealSizes[(index * 7) % std::size(kRealSizes)];
            const bool cutout = kind == "grate" || kind == "fence";
            const auto seed = static_cast<uint32_t>(1000 + index);
            const BenchImage image =
                index % 3 == 0 ? photographic_texture(size.width, size.height, seed, cutout)
                               : typical_texture(size.width, size.height, seed, cutout);
            if (!write_file(folder + "/" + name + ".tga", tga_file(image, index % 6 == 3))) {
                return false;
            }
            if (kind == "light") {
                ini += "[" + name + "]\nFlags=1\nValue=" + std::to_string(100 + 50 * j) + "\n\n";
            } else if (cutout) {
                ini += "[" + name + "]\nFlags=16\nContents=2\n\n";
            }
        }
        ini += "[old_" + std::string(kRealFolders[f]) + "]\nFlags=8\nValue=5\n";
        if (!write_text(folder + "/textureinfo.ini", ini)) {
            return false;
        }
    }
    return true;
}

// One folder of 5,000 16 x 16 24-bit textures and a textureinfo.ini of about 200 KB: over
// 4,000 sections, one in five naming a texture of the folder.
bool write_ini_tree(const std::string& root) {
    const std::string textures = root + "/textures";
    const std::string folder = textures + "/decals";
    if (!make_folder(root) || !make_folder(textures) || !make_folder(folder)) {
        return false;
    }
    char name[16];
    for (int i = 0; i < 5000; ++i) {
        std::snprintf(name, sizeof name, "d%04d", i);
        const auto seed = static_cast<uint32_t>(i + 1);
        if (!write_file(folder + "/" + name + ".tga",
                        tga_file(typical_texture(16, 16, seed, false), false))) {
            return false;
        }
    }
    std::string ini;
    for (int k = 0; ini.size() < 200 * 1024; ++k) {
        std::snprintf(name, sizeof name, k % 5 == 0 ? "d%04d" : "gone%04d", k);
        ini += "[" + std::string(name) + "]\nFlags=" + std::to_string(k % 64) +
               "\nContents=" + std::to_string(k % 3) + "\nValue=" + std::to_string(k % 100) +
               "\n\n";
    }
    return write_text(folder + "/textureinfo.ini", ini);
}

bool write_large(const std::string& root) {
    const std::string textures = root + "/textures";
    return make_folder(root) && make_folder(textures) &&
           write_file(textures + "/large.tga",
                      tga_file(photographic_texture(4096, 4096, 7, true), false));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    const bool done = what == "tree"       ? write_tree(argv[2])
                      : what == "realtree" ? write_real_tree(argv[2])
                      : what == "initree"  ? write_ini_tree(argv[2])
                      : what == "memory"   ? write_memory_inputs(argv[2])
                                           : what == "large" && write_large(argv[2]);
    if (!done) {
        std::fprintf(stderr,
                     "usage: walsmith_bench_inputs tree|realtree|initree|large|memory FOLDER "
                     "(or a write failed)\n");
        return 1;
    }
    return 0;
}
