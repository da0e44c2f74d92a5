// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "common/change_notices.h"
#include "common/file_system.h"
#include "common/stop_request.h"

namespace walsmith {

namespace {

// Carries out the file, process, stop-signal and folder-change services with POSIX calls, plus
// inotify on Linux. File helpers report failure by an empty optional, a null pointer or false,
// several of them with the reason in errno or `error_number`. For stops, the signal handler sets a
// flag and writes a byte to a pipe; both wait functions poll that pipe, but the flag alone decides
// whether a stop was asked for. Flag, pipe and saved signal actions are process-wide, so one
// StopRequests object may live at a time, and ChangeNotices can wait on notices only while it
// does.
FileStatus status_from(const struct stat& status) {
    FileStatus result;
    result.is_folder = S_ISDIR(status.st_mode);
    result.size = status.st_size < 0 ? 0 : static_cast<uint64_t>(status.st_size);
    // Nanoseconds since 1970: 2 s and 5 ns give 2000000005. Widening comes before the
    // multiplication, which would overflow a 32-bit time.
    result.modified = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
    result.has_identity = true;
    result.device = static_cast<uint64_t>(status.st_dev);
    result.inode = static_cast<uint64_t>(status.st_ino);
    return result;
}

// unique_ptr skips its deleter for a null pointer, so a failed opendir is not passed to closedir.
struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};
using OpenFolder = std::unique_ptr<DIR, FolderCloser>;

bool is_dot_name(const char* name) {
    // Matches "." and ".." but not ".a" or "...". The tests run left to right and stop at the
    // terminator, so no byte past the name is read.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

std::optional<FileStatus> file_status(const std::string& path) {
    struct stat status {};
    // stat follows links: a link is reported as what it leads to, and one that leads nowhere gives
    // no status.
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status_from(status);
}

// Folders are listed whatever `wanted` says, so a caller can descend into them; other entries must
// pass it.
std::optional<std::vector<FolderEntry>> list_folder_statuses(
    const std::string& path, const std::function<bool(std::string_view name)>& wanted) {
    const OpenFolder folder(opendir(path.c_str()));
    if (!folder) {
        return std::nullopt;
    }
    // Names are looked up relative to this descriptor, so no paths are joined. It belongs to
    // `folder` and must not be closed separately.
    const int descriptor = dirfd(folder.get());
    std::vector<FolderEntry> entries;
    while (const dirent* entry = readdir(folder.get())) {
        if (is_dot_name(entry->d_name)) {
            continue;
        }
        // A link, or an entry the file system does not type, may be a folder: only its status
        // tells.
        const bool maybe_folder =
            entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        const std::string_view name = entry->d_name;
        // Sorting out unwanted files by their type saves a status call for them.
        if (!maybe_folder && !wanted(name)) {
            continue;
        }
        struct stat status {};
        if (fstatat(descriptor, entry->d_name, &status, 0) != 0) {
            // The entry may be a link that leads nowhere or have vanished since it was read. A
            // wanted name is still reported, without a status.
            if (wanted(name)) {
                entries.push_back({std::string(name), std::nullopt});
            }
            continue;
        }
        if (S_ISDIR(status.st_mode) || wanted(name)) {
            entries.push_back({std::string(name), status_from(status)});
        }
    }
    return entries;
}

std::optional<std::vector<std::string>> list_folder(const std::string& path) {
    const OpenFolder folder(opendir(path.c_str()));
    if (!folder) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder.get())) {
        if (!is_dot_name(entry->d_name)) {
            names.emplace_back(entry->d_name);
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
        // close may overwrite errno, and the caller needs the reason fdopen failed.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::FILE* create_new_file(const std::string& path, bool /*text*/, int& error_number) {
    // O_EXCL makes the check for an existing name and the creation one step, so two processes
    // cannot both create the file. The process's umask takes its bits off 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_number = errno;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // The reason is noted before the clean-up calls can change errno. The file just created is
        // removed, so a failure leaves no empty file behind.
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
    // Failures other than a refused permission, such as a read-only file system, also end here and
    // show up at the write itself.
    return true;
}

bool replace_file(const std::string& from, const std::string& to, int& error_number) {
    // rename swaps the name in one step but replaces a link itself, not its target; resolve_link
    // gives the path to use for the target. Across file systems it fails with EXDEV.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error_number = errno;
        return false;
    }
    return true;
}

std::string resolve_link(const std::string& path) {
    struct stat link {};
    // lstat looks at the link itself. A path that is no link comes back as given, not made
    // absolute.
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    int ignored = 0;
    // A link that cannot be resolved falls back to its own path, so a write there replaces the
    // link.
    return real_path(path, ignored).value_or(path);
}

std::optional<std::string> real_path(const std::string& path, int& error_number) {
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        error_number = errno;
        return std::nullopt;
    }
    return std::string(real.get());
}

bool seek_stream(std::FILE* file, uint64_t offset) {
    // A larger offset would turn negative in the signed type fseeko takes.
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::optional<uint64_t> stream_size(std::FILE* file) {
    struct stat status {};
    // Asks the descriptor, so the stream's position stays put; bytes still in the stream's write
    // buffer are not counted.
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
    // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes 0644.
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

// Changing the owner can clear the set-ID bits, so permission bits that must last are set after
// this call.
bool set_file_owner(std::FILE* file, const FileOwner& owner, int& error_number) {
    const int fd = fileno(file);
    const auto group = static_cast<gid_t>(owner.group);
    int result = fchown(fd, static_cast<uid_t>(owner.user), group);
    // Giving the file away is refused to all but the superuser; a group the process
    // belongs to can still be kept.
    if (result != 0 && errno == EPERM) {
        // A user of -1 leaves the owner as it is.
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
    // Both limits are needed: the first serves blocks below 32 MiB from the heap, this one lets up
    // to 256 MiB of free memory stay at the heap's top.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

std::optional<uint64_t> physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell.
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
    // Pointers are taken once all texts are in place: a growing vector moves its strings, and
    // short ones hold their characters inside themselves.
    for (const std::string& text : texts_) {
        pointers_.push_back(text.c_str());
    }
    // Ends the list as argv does; count() leaves this entry out.
    pointers_.push_back(nullptr);
}

ProgramArguments::~ProgramArguments() = default;

// A terminal window outlives the program that runs in it.
void wait_for_key_if_alone_on_console() {}

namespace {

// Where the signal handler notes a stop: a handler can reach nothing but process-wide state.
// The pipe wakes a wait at once.
std::atomic<bool> stop_noted{false};
// An atomic built on a lock could hang if the signal interrupted the lock's holder.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores into it");
// Read end, then write end; -1 means there is no pipe, and the waits do without it.
int stop_pipe[2] = {-1, -1};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(kStopSignals)];

extern "C" void note_stop(int) {
    // A signal can land between a failed call and its caller's look at errno.
    const int saved = errno;
    // Set before the write, so a thread woken by the byte finds the flag set.
    stop_noted = true;
    if (stop_pipe[1] >= 0) {
        const char byte = 0;
        // write is among the calls allowed in a handler. A full pipe may refuse the byte, but what
        // it holds already wakes the poll.
        [[maybe_unused]] const ssize_t written = write(stop_pipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

StopRequests::StopRequests() {
    stop_noted = false;
    if (pipe(stop_pipe) == 0) {
        for (const int end : stop_pipe) {
            // The write end must not block the handler, and the read end must not block the loops
            // that drain it.
            fcntl(end, F_SETFL, O_NONBLOCK);
            fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    } else {
        stop_pipe[0] = stop_pipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    // The file at hand goes on: its reads and writes resume after the handler.
    action.sa_flags = SA_RESTART;
    // Handlers go in after the pipe is ready, so the first signal can already use it.
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, &previous_actions[i]);
    }
}

StopRequests::~StopRequests() {
    // Handlers come out before the pipe closes; otherwise a late signal could write into an
    // unrelated file that got the same descriptor number.
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &previous_actions[i], nullptr);
    }
    for (int& end : stop_pipe) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
}

bool StopRequests::requested() const {
    return stop_noted;
}

bool StopRequests::wait(std::chrono::milliseconds timeout) const {
    using Clock = std::chrono::steady_clock;
    // A fixed end on the steady clock: early wake-ups do not lengthen the wait, nor do changes to
    // the time of day.
    const Clock::time_point end = Clock::now() + timeout;
    while (!stop_noted) {
        // Rounded up, so 0.4 ms left polls for 1 ms instead of spinning with a timeout of 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        // Without the pipe, a short sleep at a time.
        const bool piped = stop_pipe[0] >= 0;
        // The cap of 1 << 30 fits poll's int timeout; a longer wait takes further rounds.
        const long long step = std::min<long long>(left.count(), piped ? 1 << 30 : 50);
        pollfd wake{stop_pipe[0], POLLIN, 0};
        // A signal makes poll return -1 even with SA_RESTART; the loop then looks at the flag
        // again.
        if (poll(piped ? &wake : nullptr, piped ? 1 : 0, static_cast<int>(step)) > 0) {
            char drained[16];
            while (read(stop_pipe[0], drained, sizeof drained) > 0) {
            }
        }
    }
    return stop_noted;
}

#ifdef __linux__
ChangeNotices::ChangeNotices(const std::string& root) {
    // If this fails the handle is negative, and wait() watches for a stop alone.
    handle_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    add_folder(root);
}

ChangeNotices::~ChangeNotices() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}

void ChangeNotices::add_folder(const std::string& folder) {
    // A folder already followed keeps its watch; one that cannot be followed (the user's limit
    // of watches reached) is still polled.
    constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR;
    if (handle_ >= 0) {
        // A watch covers the folder's own entries, not those of folders below it, so subfolders
        // need their own call.
        inotify_add_watch(static_cast<int>(handle_), folder.c_str(), kChanges);
    }
}
#else
ChangeNotices::ChangeNotices(const std::string&) {}
ChangeNotices::~ChangeNotices() = default;
void ChangeNotices::add_folder(const std::string&) {}
#endif

ChangeNotices::Wake ChangeNotices::wait(const StopRequests& stop,
                                        std::chrono::milliseconds timeout) {
    // Here a change is not reported: the caller gets a timeout and has to look for changes itself.
    if (handle_ < 0 || stop_pipe[0] < 0) {
        return stop.wait(timeout) ? Wake::stop : Wake::timeout;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + timeout;
    const int notices = static_cast<int>(handle_);
    while (!stop_noted) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            return Wake::timeout;
        }
        pollfd wake[2] = {{stop_pipe[0], POLLIN, 0}, {notices, POLLIN, 0}};
        const int step = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        // Timed out or interrupted: the loop's own checks decide which result to give.
        if (poll(wake, 2, step) <= 0) {
            continue;
        }
        char drained[4096];
        if ((wake[0].revents & POLLIN) != 0) {
            while (read(stop_pipe[0], drained, sizeof drained) > 0) {
            }
        }
        if ((wake[1].revents & POLLIN) != 0) {
            // Empties the queue, or the next poll would return at once. The notices' contents are
            // dropped, so a burst of changes gives one wake that does not say what changed.
            while (read(notices, drained, sizeof drained) > 0) {
            }
            // A stop that arrived along with a change wins.
            return stop_noted ? Wake::stop : Wake::change;
        }
    }
    return Wake::stop;
}

}  // namespace walsmith
