// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <vector>

#include "common/file_system.h"
#include "common/input_file.h"
#include "common/platform.h"

namespace walsmith {

namespace {

// Writes a file through a temporary beside its target, which takes the target's place only after
// all bytes are flushed and the stream is closed; a failure before that leaves the old contents.
// The order is create, write, commit: write remembers its first error, commit reports it, and an
// object destroyed without a commit removes its temporary. write_file runs the whole sequence,
// while compare_target tells beforehand whether a target already holds the bytes that would be
// written.
std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of(kPathSeparators);
    // The separator is kept so that a file name can be appended directly: "a/b.wal" gives "a/",
    // and a bare "b.wal" gives an empty string, which means the current folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::optional<AtomicFile> AtomicFile::create(const std::string& target, int& error_number,
                                             WriteMode mode) {
    // Shared by all threads, hence atomic; the process id in the name keeps concurrent processes
    // apart.
    static std::atomic<unsigned> counter{0};
    // A rename onto a link would replace the link itself, so the temporary is placed beside the
    // resolved file.
    std::string real_target = resolve_link(target);
    // Refuse at once what the replace would refuse at the end: a folder in the target's place.
    if (const auto existing = file_status(real_target); existing && existing->is_folder) {
        error_number = EISDIR;
        return std::nullopt;
    }
    // A read-only file stays as it is, as a write in place would leave it (and as Windows
    // keeps it): a rename through its folder would get round the mark.
    if (!may_write_file(real_target, error_number)) {
        return std::nullopt;
    }
    const std::string folder = folder_of(real_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = folder;
        temporary.append(kTemporaryPrefix)
            .append(std::to_string(current_process_id()))
            .append("-")
            .append(std::to_string(counter++))
            .append(".tmp");
        int error = 0;
        std::FILE* file = create_new_file(temporary, mode == WriteMode::text, error);
        if (file == nullptr) {
            // A taken name, perhaps left by an earlier process with the same id, only costs an
            // attempt; another error would recur, so it ends the search.
            if (error == EEXIST) {
                continue;
            }
            error_number = error;
            return std::nullopt;
        }
        return AtomicFile(std::move(real_target), std::move(temporary), file);
    }
    error_number = EEXIST;
    return std::nullopt;
}

// Large enough for most textures in one write; larger files go out in a few.
constexpr size_t kWriteBuffer = 64 * 1024;

AtomicFile::AtomicFile(std::string target, std::string temporary, std::FILE* file)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      buffer_(new (std::nothrow) char[kWriteBuffer]),
      file_(file) {
    // Without the buffer the stream keeps its default one. setvbuf must come before any other
    // operation on the stream, and the buffer must outlive it.
    if (buffer_) {
        std::setvbuf(file_, buffer_.get(), _IOFBF, kWriteBuffer);
    }
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      buffer_(std::move(other.buffer_)),
      file_(other.file_),
      write_error_(other.write_error_),
      mode_(other.mode_),
      owner_(other.owner_) {
    // The moved-from object is still destroyed, and must then neither close the stream nor delete
    // the temporary that now belong to this one.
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
        // errno was zeroed before the call, so a stale value is not taken for the cause; EIO
        // stands in when none was set.
        write_error_ = errno != 0 ? errno : EIO;
    }
}

bool AtomicFile::commit(int& error_number) {
    int error = write_error_;
    if (error == 0 && std::fflush(file_) != 0) {
        error = errno != 0 ? errno : EIO;
    }
    // The owner first: a change of owner may clear the set-user and set-group bits.
    if (error == 0 && owner_) {
        set_file_owner(file_, *owner_, error);
    }
    if (error == 0 && mode_) {
        set_permission_bits(file_, *mode_, error);
    }
    // Closed even after an error, and before the replace, as Windows does not normally rename an
    // open file. Closing can itself report a failed write.
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (error == 0 && closed != 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0) {
        replace_file(temporary_, target_, error);
    }
    if (error != 0) {
        error_number = error;
        discard();
        return false;
    }
    // The temporary's name is gone after the replace; clearing it leaves the destructor nothing to
    // remove.
    temporary_.clear();
    return true;
}

// Each half checks and resets its own state, so the destructor may call this again after a failed
// commit.
void AtomicFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        remove_file(temporary_);
        temporary_.clear();
    }
}

std::optional<WriteFault> write_file(const std::string& target,
                                     std::initializer_list<std::span<const uint8_t>> parts,
                                     WriteMode mode, const FileKeeping& keeping) {
    int error_number = 0;
    auto file = AtomicFile::create(target, error_number, mode);
    if (!file) {
        return WriteFault{WriteStep::create, error_number};
    }
    if (keeping.mode) {
        file->keep_mode(*keeping.mode);
    }
    if (keeping.owner) {
        file->keep_owner(*keeping.owner);
    }
    // The writer's buffer gathers the parts, so they go out in few writes without a copy of
    // the whole file in memory.
    for (const std::span<const uint8_t> part : parts) {
        file->write(part.data(), part.size());
    }
    if (!file->commit(error_number)) {
        return WriteFault{WriteStep::commit, error_number};
    }
    return std::nullopt;
}

TargetContents compare_target(const std::string& target,
                              std::initializer_list<std::span<const uint8_t>> parts,
                              WriteMode mode) {
    const auto status = file_status(target);
    if (!status || status->is_folder) {
        return TargetContents::absent;
    }
    std::vector<std::span<const uint8_t>> expected(parts);
#ifdef _WIN32
    // A text file holds the platform's line ends, as the writer's stream turns them out.
    std::vector<uint8_t> text;
    if (mode == WriteMode::text) {
        for (const std::span<const uint8_t> part : parts) {
            for (const uint8_t byte : part) {
                if (byte == '\n') {
                    // "a\nb" is three bytes here but four in the file, so both size and contents
                    // are compared in the expanded form.
                    text.push_back('\r');
                }
                text.push_back(byte);
            }
        }
        expected = {text};
    }
#else
    (void)mode;
#endif
    uint64_t total = 0;
    for (const std::span<const uint8_t> part : expected) {
        total += part.size();
    }
    // A different size settles the matter without opening the file.
    if (status->size != total) {
        return TargetContents::differs;
    }
    auto file = InputFile::open(target);
    if (!file) {
        return TargetContents::differs;
    }
    std::vector<uint8_t> chunk(kWriteBuffer);
    for (std::span<const uint8_t> part : expected) {
        while (!part.empty()) {
            // A part of 150000 bytes is compared in steps of 65536, 65536 and 18928.
            const size_t count = std::min(part.size(), chunk.size());
            if (file->read(chunk.data(), count) != count ||
                !std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(count),
                            chunk.begin())) {
                return TargetContents::differs;
            }
            part = part.subspan(count);
        }
    }
    // One more read must find the end, which catches a file that has grown since its size was
    // taken.
    uint8_t beyond = 0;
    return file->read(&beyond, 1) == 0 ? TargetContents::same : TargetContents::differs;
}

bool write_whole_file(const std::string& target, std::string_view bytes, WriteMode mode,
                      int& error_number) {
    const auto fault =
        write_file(target, {{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}}, mode);
    if (fault) {
        error_number = fault->error_number;
    }
    return !fault;
}

}  // namespace walsmith
