// Writes the inputs that bench/run times the binary on:
//   walsmith_bench_inputs tree FOLDER   a game folder of 200 mixed textures
//   walsmith_bench_inputs large FOLDER  a game folder with one 4096 x 4096 32-bit texture
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_images.h"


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
        if (!write_file(path, std::vector<uint8_t>(ini.begin(), ini.end()))) {
            return false;
        }
    }
    return true;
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
    const bool done =
        what == "tree" ? write_tree(argv[2]) : what == "large" && write_large(argv[2]);
    if (!done) {
        std::fprintf(stderr,
                     "usage: walsmith_bench_inputs tree|large FOLDER (or a write failed)\n");
        return 1;
    }
    return 0;
}
