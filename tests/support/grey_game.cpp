// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/grey_game.h"

#include "core/mips/gamma_tables.h"
#include "support/expected_text.h"

namespace walsmith {

// Sets up a game folder with a grey palette and an empty textures folder, and works out what a
// conversion there should give. add_texture stores a file, run starts the tool on the folder, and
// conversion_report and grey_mip supply the expected text and pixel values. The folder lives as
// long as the GreyGame object.
GreyGame::GreyGame() {
    folder_.make_folder("textures");
    folder_.write("colormap.pcx", grey_pcx());
}

std::string GreyGame::add_texture(const std::string& relative,
                                  const std::vector<uint8_t>& bytes) const {
    folder_.write("textures/" + relative, bytes);
    // The returned name is relative to the game folder, because the tool runs with that folder as
    // its root.
    return "./textures/" + relative;
}

ToolResult GreyGame::run(const std::vector<std::string>& args, void (*setup)()) const {
    return run_tool(folder_.path(), args, setup);
}

std::vector<uint8_t> grey_pcx() {
    std::vector<uint8_t> bytes(128, 0);  // stands in for a PCX header and image
    // 128 filler bytes, this marker and 768 palette bytes make 897 bytes in all.
    bytes.push_back(12);
    for (int i = 0; i < 256; ++i) {
        bytes.insert(bytes.end(), 3, static_cast<uint8_t>(i));
    }
    return bytes;
}

uint8_t grey_mip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    double sum = 0.0;
    for (const uint8_t e : {a, b, c, d}) {
        // Sums the table's values rather than the greys themselves, so the result need not be the
        // plain mean of the four.
        sum += kLinearValues[e];
    }
    // The largest k whose threshold the average reaches.
    const double average = sum * 0.25;
    uint8_t value = 0;
    for (unsigned k = 1; k <= 255; ++k) {
        // The loop runs on after a match, so the last k that passes wins; if none does, the value
        // stays 0.
        if (kGammaThresholds[k] <= average) {
            value = static_cast<uint8_t>(k);
        }
    }
    return value;
}

std::string conversion_report(int converted, int skipped, int failed, const std::string& root) {
    // The date is taken at this call, which must therefore fall on the same day as the tool's run.
    return "\nConverted " + std::to_string(converted) + " textures, skipped " +
           std::to_string(skipped) + " existing WAL, skipped " + std::to_string(failed) +
           " invalid/failed\nrootpath = '" + root + "'\nCreated by MILOR on " + today() + "\n";
}

}  // namespace walsmith
