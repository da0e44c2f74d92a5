// SPDX-License-Identifier: GPL-2.0-or-later
#include "scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Keeps one temporary folder per process, made on the first call of scratch_folder and deleted
// with its contents when the static object is destroyed at normal exit; an abort skips that and
// leaves it on disk. Writing and removing both resolve their relative paths against it.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "walsmith-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be a writable string.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create the scratch folder");
        }
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const std::string& scratch_folder() {
    static const ScratchFolder folder;
    return folder.path;
}

std::string write_scratch_file(const std::string& relative, const uint8_t* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(scratch_folder()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // With size 0 the write is skipped, so data may be null and an empty file results.
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
        std::fclose(file) != 0) {
        std::abort();  // the harness itself is broken, not the code under test
    }
    return path.string();
}

void remove_scratch_file(const std::string& relative) {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(scratch_folder()) / relative, ignored);
}
