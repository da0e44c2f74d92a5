// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace walsmith {

// A temporary folder, removed with everything in it when the object goes away.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file at `relative` (folders are created), giving its full path.
    std::filesystem::path write(const std::string& relative,
                                const std::vector<uint8_t>& bytes) const;
    std::filesystem::path write(const std::string& relative, const std::string& text) const;
    std::filesystem::path make_folder(const std::string& relative) const;

  private:
    std::filesystem::path path_;
};

std::vector<uint8_t> read_file(const std::filesystem::path& path);
std::string read_text(const std::filesystem::path& path);

}  // namespace walsmith
