// The PCX palette trailer, in memory and on a loose file: both must give the same answer.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "palette/pcx_trailer.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto in_memory = pcx_trailer_palette(std::span<const uint8_t>(data, size));
    const auto from_file = read_pcx_palette_file(write_scratch_file("colormap.pcx", data, size));
    if (in_memory != from_file) {
        std::abort();
    }
    return 0;
}
