// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/run_tool.h"

namespace walsmith {

// A game folder run from its own root ("." as rootpath) with a loose colormap.pcx whose
// palette is the grey ramp: entry i is (i, i, i). Every grey maps to its own index, so
// expected WAL levels can be worked out by hand.
class GreyGame {
  public:
    GreyGame();
    const TempFolder& folder() const { return folder_; }
    // Writes textures/<relative>.
    std::string add_texture(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    ToolResult run(const std::vector<std::string>& args, void (*setup)() = nullptr) const;

  private:
    TempFolder folder_;
};

// The 768-byte grey-ramp palette behind a PCX marker, as a loose colormap.pcx holds it.
std::vector<uint8_t> grey_pcx();

// The value the mip filter gives for four greys of the identity palette, from the committed
// gamma tables: the same on every platform.
uint8_t grey_mip(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

// The closing lines of a conversion run with the given counts and rootpath.
std::string conversion_report(int converted, int skipped, int failed,
                              const std::string& root = ".");

}  // namespace walsmith
