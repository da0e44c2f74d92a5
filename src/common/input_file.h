// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace walsmith {

// A file opened for reading raw bytes; closed when the object goes away.
class InputFile {
  public:
    // Opens `path`; on failure gives nothing and leaves the reason in `error_number`.
    static std::optional<InputFile> open(const std::string& path, int& error_number);
    static std::optional<InputFile> open(const std::string& path);

    // Reads up to `count` bytes and gives how many arrived.
    size_t read(void* destination, size_t count);
    bool seek(uint64_t offset);
    // Seeks to `count` bytes before the end; false when the file is shorter or the seek fails.
    bool seek_from_end(uint64_t count);
    uint64_t position();
    // The size of the open file, when the system can tell it.
    std::optional<uint64_t> size();
    // Bytes between the read position and the end of the file (0 when unknown or past it).
    uint64_t remaining();

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit InputFile(std::FILE* file);
    std::unique_ptr<std::FILE, Closer> file_;
    // Asked once, at the opening: each query costs a system call.
    std::optional<uint64_t> size_;
    // Kept here rather than asked of the stream: a stream's position costs a system call.
    uint64_t position_ = 0;
};

// Reads exactly `count` bytes into `buffer` (resized to fit). Gives false, without
// allocating, when the file cannot hold that many bytes after the read position.
bool read_exactly(InputFile& file, uint64_t count, std::vector<uint8_t>& buffer);

}  // namespace walsmith
