#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The path that a write to `target` should really replace: links are followed.
std::string resolve_target(const std::string& target) {
    struct stat link {};
    if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return target;
    }
    std::unique_ptr<char, decltype(&std::free)> real(realpath(target.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : target;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::optional<AtomicFile> AtomicFile::create(const std::string& target, int& error_number) {
    static std::atomic<unsigned> counter{0};
    std::string real_target = resolve_target(target);
    // Refuse at once what the rename would refuse at the end: a folder in the target's place.
    struct stat existing {};
    if (stat(real_target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error_number = EISDIR;
        return std::nullopt;
    }
    const std::string folder = folder_of(real_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Built by appending: GCC 12 in optimised builds sees a false overlap (-Wrestrict) in
        // a chain of string additions here.
        std::string temporary = folder;
        temporary.append(kTemporaryPrefix);
        temporary.append(std::to_string(getpid())).append("-");
        temporary.append(std::to_string(counter++)).append(".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            error_number = errno;
            return std::nullopt;
        }
        std::FILE* file = fdopen(fd, "wb");
        if (file == nullptr) {
            error_number = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return std::nullopt;
        }
        return AtomicFile(std::move(real_target), std::move(temporary), file);
    }
    error_number = EEXIST;
    return std::nullopt;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      file_(other.file_),
      write_error_(other.write_error_),
      mode_(other.mode_) {
    other.file_ = nullptr;
    other.temporary_.clear();
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::write(const void* data, size_t count) {
    if (write_error_ != 0 || count == 0) {
        return;
    }
    errno = 0;
    if (std::fwrite(data, 1, count, file_) != count) {
        write_error_ = errno != 0 ? errno : EIO;
    }
}

bool AtomicFile::commit(int& error_number) {
    int error = write_error_;
    if (error == 0 && std::fflush(file_) != 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0 && mode_ && fchmod(fileno(file_), *mode_) != 0) {
        error = errno;
    }
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (error == 0 && closed != 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        error_number = error;
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void AtomicFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
