// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/wal/wal_header.h"
#include "support/game_folder.h"

namespace walsmith {

// A textures tree of a game folder for the checker's tests, written into a temporary folder.
// Paths are given below the textures folder; texture stems without their extension.
class TextureTreeBuilder {
  public:
    // The game folder is `game` inside `folder` ("baseq2" makes it a Quake II one).
    TextureTreeBuilder(const TempFolder& folder, const std::string& game = "game");

    const std::filesystem::path& game_path() const { return game_; }

    // A textureinfo.ini is made as old as the TGAs, so that the WALs of its textures are newer
    // than it, as a conversion after writing it leaves them (set_age changes that).
    std::filesystem::path write(const std::string& relative,
                                const std::vector<uint8_t>& bytes) const;
    std::filesystem::path write(const std::string& relative, const std::string& text) const;

    // An 8x8 24-bit TGA at "<stem>.tga".
    void tga(const std::string& stem) const;
    // A whole 8x8 WAL at "<stem>.wal" named as the converter names it, one second newer than
    // any TGA of the stem; `header` when given replaces the one made from the stem.
    void wal(const std::string& stem) const;
    void wal(const std::string& stem, const WalHeader& header) const;
    // The same with the WAL's bytes as given.
    void wal_file(const std::string& stem, const std::vector<uint8_t>& bytes) const;
    // A TGA and its WAL, as a conversion leaves them.
    void converted(const std::string& stem) const;

    // Sets the modification time of `relative` to a fixed moment plus `seconds`.
    void set_age(const std::string& relative, int seconds) const;

  private:
    const TempFolder& folder_;
    std::string textures_;  // below the temporary folder, with a closing "/"
    std::filesystem::path game_;
};

// The WAL header the converter writes for an 8x8 texture at "<stem>.tga".
WalHeader converted_header(const std::string& stem);

}  // namespace walsmith
