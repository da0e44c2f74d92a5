// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/input_file.h"

#include <cerrno>

#include "common/byte_buffer.h"
#include "common/platform.h"

namespace walsmith {

InputFile::InputFile(std::FILE* file) : file_(file) {
    // Every read goes into a buffer of the caller's and most are large: through a stream
    // buffer they would be copied twice and split into several system calls.
    std::setvbuf(file, nullptr, _IONBF, 0);
    size_ = stream_size(file);
}

std::optional<InputFile> InputFile::open(const std::string& path, int& error_number) {
    // Cleared so that a failed open that sets no errno does not report an older error.
    errno = 0;
    std::FILE* file = open_for_reading(path, "rb");
    if (file == nullptr) {
        error_number = errno;
        return std::nullopt;
    }
    return InputFile(file);
}

std::optional<InputFile> InputFile::open(const std::string& path) {
    int ignored = 0;
    return open(path, ignored);
}

size_t InputFile::read(void* destination, size_t count) {
    // An empty vector's data pointer may be null, so a count of zero does not reach fread.
    if (count == 0) {
        return 0;
    }
    const size_t got = std::fread(destination, 1, count, file_.get());
    // Counts what arrived, not what was asked for, so the position stays right after a short read.
    position_ += got;
    return got;
}

bool InputFile::seek(uint64_t offset) {
    if (!seek_stream(file_.get(), offset)) {
        return false;
    }
    // Changed only once the stream has moved; a failed seek leaves the old position.
    position_ = offset;
    return true;
}

bool InputFile::seek_from_end(uint64_t count) {
    const auto total = size();
    // Also keeps the unsigned subtraction below from wrapping.
    if (!total || *total < count) {
        return false;
    }
    return seek(*total - count);
}

uint64_t InputFile::position() {
    return position_;
}

std::optional<uint64_t> InputFile::size() {
    return size_;
}

uint64_t InputFile::remaining() {
    const auto total = size();
    const uint64_t at = position();
    // The position can lie past the end after a seek, where a plain subtraction would wrap to a
    // huge count.
    return (total && *total > at) ? *total - at : 0;
}

bool read_exactly(InputFile& file, uint64_t count, std::vector<uint8_t>& buffer) {
    const auto total = file.size();
    // Compared by subtraction because position plus `count` could overflow. When the size is
    // unknown the check is skipped, and the number of bytes read at the end decides.
    if (total && (file.position() > *total || *total - file.position() < count)) {
        return false;
    }
    if (!try_resize(buffer, count)) {
        return false;
    }
    return file.read(buffer.data(), buffer.size()) == buffer.size();
}

}  // namespace walsmith
