#include "common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

std::FILE* open_for_reading(const std::string& path, const char* mode) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer, possibly for ever; with it
    // a pipe reads as an empty file. Regular files are not affected.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::optional<InputFile> InputFile::open(const std::string& path, int& error_number) {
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
    if (count == 0) {
        return 0;
    }
    return std::fread(destination, 1, count, file_.get());
}

bool InputFile::read_byte(uint8_t& value) {
    const int c = std::fgetc(file_.get());
    if (c == EOF) {
        return false;
    }
    value = static_cast<uint8_t>(c);
    return true;
}

bool InputFile::skip(uint64_t count) {
    const uint64_t target = position() + count;
    return seek(target);
}

bool InputFile::seek(uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    return fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool InputFile::seek_from_end(uint64_t count) {
    const auto total = size();
    if (!total || *total < count) {
        return false;
    }
    return seek(*total - count);
}

uint64_t InputFile::position() {
    const off_t at = ftello(file_.get());
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

std::optional<uint64_t> InputFile::size() {
    struct stat status {};
    if (fstat(fileno(file_.get()), &status) != 0 || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(status.st_size);
}

uint64_t InputFile::remaining() {
    const auto total = size();
    const uint64_t at = position();
    return (total && *total > at) ? *total - at : 0;
}

bool try_resize(std::vector<uint8_t>& buffer, uint64_t size) {
    if (size > buffer.max_size()) {
        return false;
    }
    try {
        buffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool read_exactly(InputFile& file, uint64_t count, std::vector<uint8_t>& buffer) {
    const auto total = file.size();
    if (total && (file.position() > *total || *total - file.position() < count)) {
        return false;
    }
    if (!try_resize(buffer, count)) {
        return false;
    }
    return file.read(buffer.data(), buffer.size()) == buffer.size();
}
