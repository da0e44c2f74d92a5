// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/texture_tree_builder.h"

#include <chrono>

#include "support/tga_builder.h"
#include "support/wal_builder.h"

namespace walsmith {

namespace {

// A fixed moment in the past (2023-11-14), so that ages are exact and a file the test writes
// later is never the older one.
std::filesystem::file_time_type base_moment() {
    return std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1700000000)));
}

}  // namespace

// Only a reference to `folder` is kept, so the TempFolder must outlive the builder. `textures_`
// stays relative to it, as in "game/textures/".
TextureTreeBuilder::TextureTreeBuilder(const TempFolder& folder, const std::string& game)
    : folder_(folder), textures_(game + "/textures/"), game_(folder.path() / game) {
    folder.make_folder(textures_);
}

std::filesystem::path TextureTreeBuilder::write(const std::string& relative,
                                                const std::vector<uint8_t>& bytes) const {
    std::filesystem::path written = folder_.write(textures_ + relative, bytes);
    // Matches the file name alone, so a textureinfo.ini in any subfolder is aged too. Other files
    // written directly keep the time of writing, which is later than the fixed moment.
    if (written.filename() == "textureinfo.ini") {
        set_age(relative, 0);
    }
    return written;
}

std::filesystem::path TextureTreeBuilder::write(const std::string& relative,
                                                const std::string& text) const {
    return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void TextureTreeBuilder::tga(const std::string& stem) const {
    write(stem + ".tga", tga_bytes(solid_tga(8, 8, {40, 80, 120})));
    // Must follow the write, which would otherwise leave the current time on the file and make the
    // TGA newer than its WAL.
    set_age(stem + ".tga", 0);
}

// Both wal() overloads end in wal_file, so every WAL gets the same age however its bytes were
// made.
void TextureTreeBuilder::wal(const std::string& stem) const {
    wal(stem, converted_header(stem));
}

void TextureTreeBuilder::wal(const std::string& stem, const WalHeader& header) const {
    wal_file(stem, numbered_wal(header));
}

void TextureTreeBuilder::wal_file(const std::string& stem,
                                  const std::vector<uint8_t>& bytes) const {
    write(stem + ".wal", bytes);
    // One second past the 0 given to TGAs and textureinfo.ini, so the WAL is newer whichever of
    // them is written first.
    set_age(stem + ".wal", 1);
}

void TextureTreeBuilder::converted(const std::string& stem) const {
    tga(stem);
    wal(stem);
}

// The file must exist already: this overload of last_write_time throws when it cannot set the
// time. Negative seconds make a file older than the TGAs.
void TextureTreeBuilder::set_age(const std::string& relative, int seconds) const {
    std::filesystem::last_write_time(folder_.path() / (textures_ + relative),
                                     base_moment() + std::chrono::seconds(seconds));
}

WalHeader converted_header(const std::string& stem) {
    // A longer stem is cut to its first 31 characters; a shorter one is used whole.
    return wal_test_header(stem.substr(0, 31), 8, 8);
}

}  // namespace walsmith
