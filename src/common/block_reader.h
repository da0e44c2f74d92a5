#pragma once

#include <cstdint>
#include <vector>

#include "common/input_file.h"

// Reads a file through a block of memory, for readers that take a few bytes at a time: one
// library call per block instead of one per byte. It may read ahead of what it hands out;
// `release` puts the file's read position back just after the last byte handed out.
class BlockReader {
  public:
    explicit BlockReader(InputFile& file) : file_(file) {}

    bool read_byte(uint8_t& value) {
        if (next_ == filled_ && !refill()) {
            return false;
        }
        value = block_[next_++];
        return true;
    }
    // Reads up to `count` bytes and gives how many arrived.
    size_t read(void* destination, size_t count);
    bool release();

  private:
    bool refill();

    InputFile& file_;
    std::vector<uint8_t> block_;
    size_t next_ = 0;
    size_t filled_ = 0;
};
