// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/game_folder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace walsmith {

// Gives a test a directory of its own below the system's temporary folder, and reads files back
// from any path. The constructor makes the directory, write and make_folder fill it through paths
// relative to it, and the destructor deletes the tree. read_text passes on the bytes of read_file
// as they are, so line ends stay as stored.
TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "walsmith-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so path_ can be taken from the string only
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error_code, a failed removal does not throw out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& relative,
                                        const std::vector<uint8_t>& bytes) const {
    // An absolute `relative` would replace path_ in this join, so it must not begin with a slash.
    const auto target = path_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return target;
}

std::filesystem::path TempFolder::write(const std::string& relative,
                                        const std::string& text) const {
    return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::filesystem::path TempFolder::make_folder(const std::string& relative) const {
    const auto target = path_ / relative;
    std::filesystem::create_directories(target);
    return target;
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::string read_text(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace walsmith
