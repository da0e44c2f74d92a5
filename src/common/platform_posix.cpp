// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/file_system.h"

namespace walsmith {

std::optional<FileStatus> file_status(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    FileStatus result;
    result.is_folder = S_ISDIR(status.st_mode);
    result.size = status.st_size < 0 ? 0 : static_cast<uint64_t>(status.st_size);
    result.modified = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
    result.has_identity = true;
    result.device = static_cast<uint64_t>(status.st_dev);
    result.inode = static_cast<uint64_t>(status.st_ino);
    return result;
}

std::optional<std::vector<std::string>> list_folder(const std::string& path) {
    struct Closer {
        void operator()(DIR* folder) const { closedir(folder); }
    };
    std::unique_ptr<DIR, Closer> folder(opendir(path.c_str()));
    if (!folder) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    return names;
}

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

std::FILE* create_new_file(const std::string& path, bool /*text*/, int& error_number) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_number = errno;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error_number = errno;
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

bool remove_file(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

bool may_write_file(const std::string& path, int& error_number) {
    // The effective user, as an open for writing would be judged.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM)) {
        error_number = errno;
        return false;
    }
    return true;
}

bool replace_file(const std::string& from, const std::string& to, int& error_number) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error_number = errno;
        return false;
    }
    return true;
}

std::string resolve_link(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    int ignored = 0;
    return real_path(path, ignored).value_or(path);
}

std::optional<std::string> real_path(const std::string& path, int& error_number) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        error_number = errno;
        return std::nullopt;
    }
    return std::string(real.get());
}

bool seek_stream(std::FILE* file, uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::optional<uint64_t> stream_size(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(status.st_size);
}

std::optional<unsigned> permission_bits(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<unsigned>(status.st_mode & 07777);
}

bool set_permission_bits(std::FILE* file, unsigned mode, int& error_number) {
    if (fchmod(fileno(file), static_cast<mode_t>(mode)) != 0) {
        error_number = errno;
        return false;
    }
    return true;
}

std::optional<FileOwner> file_owner(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileOwner{status.st_uid, status.st_gid};
}

bool set_file_owner(std::FILE* file, const FileOwner& owner, int& error_number) {
    const int fd = fileno(file);
    const auto group = static_cast<gid_t>(owner.group);
    int result = fchown(fd, static_cast<uid_t>(owner.user), group);
    // Giving the file away is refused to all but the superuser; a group the process
    // belongs to can still be kept.
    if (result != 0 && errno == EPERM) {
        result = fchown(fd, static_cast<uid_t>(-1), group);
    }
    if (result != 0 && errno != EPERM) {
        error_number = errno;
        return false;
    }
    return true;
}

std::string system_error_text(int error_number) {
    return std::strerror(error_number);
}

void keep_freed_memory_for_reuse() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest setting
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

std::optional<uint64_t> physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

unsigned long current_process_id() {
    return static_cast<unsigned long>(getpid());
}

bool standard_error_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::tm local_time(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

ProgramArguments::ProgramArguments(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        texts_.emplace_back(argv[i]);
    }
    for (const std::string& text : texts_) {
        pointers_.push_back(text.c_str());
    }
    pointers_.push_back(nullptr);
}

ProgramArguments::~ProgramArguments() = default;

// A terminal window outlives the program that runs in it.
void wait_for_key_if_alone_on_console() {}

}  // namespace walsmith
