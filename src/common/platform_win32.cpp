// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/platform.h"

#include <windows.h>

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/change_notices.h"
#include "common/file_system.h"
#include "common/stop_request.h"

namespace walsmith {

namespace {

std::wstring widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Full paths shorter than this go to the system as given; from here on the classic
// 260-character limit (248 for folders) could refuse them.
constexpr DWORD kClassicPathLimit = MAX_PATH - 12;

// The path in the form the wide system calls take: as given while it is short enough,
// otherwise absolute in the extended-length form, which has no such limit.
// The absolute form of a path; empty when the system cannot give it.
std::wstring full_path(const std::wstring& wide) {
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return {};
    }
    full.resize(length);
    return full;
}

std::wstring system_path(const std::string& path) {
    std::wstring wide = widen(path);
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) {
        return wide;
    }
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0 || needed < kClassicPathLimit) {
        return wide;
    }
    const std::wstring full = full_path(wide);
    if (full.empty()) {
        return wide;
    }
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};

// Opens an existing file or folder with the given access, sharing everything; links are
// followed. Empty on failure, with the reason in GetLastError.
Handle open_existing(const std::wstring& path, DWORD access) {
    HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

uint64_t join_halves(DWORD high, DWORD low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

// A file time (100-nanosecond steps since 1601) in nanoseconds since 1970.
int64_t nanoseconds_since_1970(const FILETIME& time) {
    constexpr int64_t kStepsFrom1601To1970 = 116444736000000000;
    const auto steps = static_cast<int64_t>(join_halves(time.dwHighDateTime, time.dwLowDateTime));
    return (steps - kStepsFrom1601To1970) * 100;
}

// True when another program holds `path` open without letting it be deleted, which is
// what keeps a file from being replaced.
bool held_open_elsewhere(const std::wstring& path) {
    if (open_existing(path, DELETE)) {
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// The C library's error number for a failed replacement, so the report reads as on
// other platforms; a file held open elsewhere gets its own number.
int replace_error_number(DWORD error, DWORD target_attributes, const std::wstring& target) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return kFileInUseError;
        case ERROR_ACCESS_DENIED:
            if (target_attributes != INVALID_FILE_ATTRIBUTES &&
                (target_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return EISDIR;
            }
            return held_open_elsewhere(target) ? kFileInUseError : EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        default:
            return EIO;
    }
}

// The C library's error number for a path that could not be opened or resolved.
int path_error_number(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EIO;
    }
}

// A scanner or indexer may hold a fresh file for a moment; a few short waits ride that out.
constexpr int kReplaceAttempts = 20;
constexpr DWORD kReplacePauseMs = 50;

}  // namespace

std::optional<FileStatus> file_status(const std::string& path) {
    const std::wstring native = system_path(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    FileStatus result;
    result.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.size = join_halves(data.nFileSizeHigh, data.nFileSizeLow);
    result.modified = nanoseconds_since_1970(data.ftLastWriteTime);
    const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!result.is_folder && !link) {
        return result;  // only folders need an identity, for the walks' loop check
    }
    const Handle handle = open_existing(native, 0);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) {
        // A link that leads nowhere does not exist, as with stat.
        return link ? std::nullopt : std::optional<FileStatus>(result);
    }
    result.is_folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.size = join_halves(info.nFileSizeHigh, info.nFileSizeLow);
    result.modified = nanoseconds_since_1970(info.ftLastWriteTime);
    result.has_identity = true;
    result.device = info.dwVolumeSerialNumber;
    result.inode = join_halves(info.nFileIndexHigh, info.nFileIndexLow);
    return result;
}

namespace {

// "C:" alone means the current folder of drive C, so it takes no separator.
bool bare_folder_path(const std::string& path) {
    return path.empty() || kPathSeparators.find(path.back()) != std::string::npos ||
           (path.size() == 2 && path[1] == ':');
}

// Calls `found(data)` for each entry of the folder but "." and "..", in the listing's order;
// false when the folder cannot be listed.
template <typename Found>
bool search_folder(const std::string& path, const Found& found) {
    const std::wstring pattern = system_path(path + (bare_folder_path(path) ? "*" : "\\*"));
    WIN32_FIND_DATAW data{};
    HANDLE first = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE) {
        // An empty drive root has not even "." and "..".
        const auto status =
            GetLastError() == ERROR_FILE_NOT_FOUND ? file_status(path) : std::nullopt;
        return status && status->is_folder;
    }
    const std::unique_ptr<void, FindCloser> search(first);
    do {
        const std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..") {
            found(data);
        }
    } while (FindNextFileW(search.get(), &data));
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> list_folder(const std::string& path) {
    std::vector<std::string> names;
    if (!search_folder(
            path, [&](const WIN32_FIND_DATAW& data) { names.push_back(narrow(data.cFileName)); })) {
        return std::nullopt;
    }
    return names;
}

std::optional<std::vector<FolderEntry>> list_folder_statuses(
    const std::string& path, const std::function<bool(std::string_view name)>& wanted) {
    std::vector<FolderEntry> entries;
    const auto take = [&](const WIN32_FIND_DATAW& data) {
        std::string name = narrow(data.cFileName);
        const DWORD attributes = data.dwFileAttributes;
        // A link's own entry tells nothing of where it leads.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            auto status = file_status(path + (bare_folder_path(path) ? "" : "/") + name);
            if ((status && status->is_folder) || wanted(name)) {
                entries.push_back({std::move(name), status});
            }
            return;
        }
        const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder || wanted(name)) {
            FileStatus status;
            status.is_folder = folder;
            status.size = join_halves(data.nFileSizeHigh, data.nFileSizeLow);
            status.modified = nanoseconds_since_1970(data.ftLastWriteTime);
            entries.push_back({std::move(name), status});
        }
    };
    if (!search_folder(path, take)) {
        return std::nullopt;
    }
    return entries;
}

std::FILE* open_for_reading(const std::string& path, const char* mode) {
    return _wfopen(system_path(path).c_str(), widen(mode).c_str());
}

std::FILE* create_new_file(const std::string& path, bool text, int& error_number) {
    const std::wstring native = system_path(path);
    const int flags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_NOINHERIT | (text ? _O_TEXT : _O_BINARY);
    const int fd = _wopen(native.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        error_number = errno;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, text ? "wt" : "wb");
    if (file == nullptr) {
        error_number = errno;
        _close(fd);
        _wunlink(native.c_str());
    }
    return file;
}

bool remove_file(const std::string& path) {
    return _wremove(system_path(path).c_str()) == 0;
}

bool may_write_file(const std::string& path, int& error_number) {
    const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error_number = EACCES;
        return false;
    }
    return true;
}

bool replace_file(const std::string& from, const std::string& to, int& error_number) {
    const std::wstring source = system_path(from);
    const std::wstring target = system_path(to);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return true;
        }
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(target.c_str());
        // A folder or a read-only file stays what it is: waiting changes nothing.
        const bool lasting = attributes != INVALID_FILE_ATTRIBUTES &&
                             (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
        const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          (error == ERROR_ACCESS_DENIED && !lasting);
        if (!busy || attempt == kReplaceAttempts) {
            error_number = replace_error_number(error, attributes, target);
            return false;
        }
        Sleep(kReplacePauseMs);
    }
}

std::string resolve_link(const std::string& path) {
    const std::wstring native = system_path(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    int ignored = 0;
    return real_path(path, ignored).value_or(path);
}

std::optional<std::string> real_path(const std::string& path, int& error_number) {
    const std::wstring native = system_path(path);
    const Handle handle = open_existing(native, 0);
    if (!handle) {
        error_number = path_error_number(GetLastError());
        return std::nullopt;
    }
    // Some file systems cannot normalise a name; the name as opened still has every link
    // resolved.
    for (const DWORD form : {FILE_NAME_NORMALIZED, FILE_NAME_OPENED}) {
        const DWORD needed = GetFinalPathNameByHandleW(handle.get(), nullptr, 0, form);
        if (needed == 0) {
            continue;
        }
        std::wstring real(needed, L'\0');
        const DWORD length = GetFinalPathNameByHandleW(handle.get(), real.data(), needed, form);
        if (length != 0 && length < needed) {
            real.resize(length);
            return narrow(real);  // extended-length form, taken as it is by system_path
        }
    }
    // Wine, for one, gives no final path past MAX_PATH. A name that is no link lies in the
    // real place of the folder that holds it.
    const DWORD attributes = GetFileAttributesW(native.c_str());
    std::wstring full = full_path(native);
    while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) {
        full.pop_back();
    }
    const auto cut = full.find_last_of(L"\\/");
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        cut == std::wstring::npos) {
        error_number = EIO;
        return std::nullopt;
    }
    const auto folder = real_path(narrow(full.substr(0, cut)), error_number);
    if (!folder) {
        return std::nullopt;
    }
    return *folder + "\\" + narrow(full.substr(cut + 1));
}

bool seek_stream(std::FILE* file, uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

std::optional<uint64_t> stream_size(std::FILE* file) {
    const __int64 size = _filelengthi64(_fileno(file));
    if (size < 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(size);
}

std::optional<unsigned> permission_bits(const std::string& /*path*/) {
    return std::nullopt;
}

bool set_permission_bits(std::FILE* /*file*/, unsigned /*mode*/, int& /*error_number*/) {
    return true;
}

std::optional<FileOwner> file_owner(const std::string& /*path*/) {
    return std::nullopt;
}

bool set_file_owner(std::FILE* /*file*/, const FileOwner& /*owner*/, int& /*error_number*/) {
    return true;
}

std::string system_error_text(int error_number) {
    if (error_number == kFileInUseError) {
        return "File is in use by another program";
    }
    return std::strerror(error_number);
}

void keep_freed_memory_for_reuse() {
    // The Windows heap keeps freed blocks for reuse by itself.
}

std::optional<uint64_t> physical_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(status.ullTotalPhys);
}

unsigned long current_process_id() {
    return GetCurrentProcessId();
}

bool standard_error_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::tm local_time(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

ProgramArguments::ProgramArguments(int argc, char** argv) {
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            texts_.push_back(narrow(wide[i]));
        }
        LocalFree(wide);
    } else {
        for (int i = 0; i < argc; ++i) {
            texts_.emplace_back(argv[i]);
        }
    }
    for (const std::string& text : texts_) {
        pointers_.push_back(text.c_str());
    }
    pointers_.push_back(nullptr);

    // Names are printed as UTF-8; a console shows them right only with that code page.
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
        GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
        saved_code_page_ = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
}

ProgramArguments::~ProgramArguments() {
    if (saved_code_page_ != 0) {
        SetConsoleOutputCP(saved_code_page_);
    }
}

namespace {

// Where the console's control handler notes a stop, for the thread that polls: the system
// calls the handler with no state of ours. The event wakes a wait at once.
std::atomic<bool> stop_noted{false};
std::atomic<bool> console_closing{false};
HANDLE stop_event = nullptr;

BOOL WINAPI note_console_event(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && !closing) {
        return FALSE;
    }
    console_closing = console_closing || closing;
    stop_noted = true;
    if (stop_event != nullptr) {
        SetEvent(stop_event);
    }
    if (closing) {
        // The system ends the process as soon as this returns (or some seconds later): held
        // here, the run finishes the file at hand and returns from main, which ends the
        // process, this thread with it.
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

StopRequests::StopRequests() {
    stop_noted = false;
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(note_console_event, TRUE);
}

StopRequests::~StopRequests() {
    SetConsoleCtrlHandler(note_console_event, FALSE);
    if (stop_event != nullptr && !console_closing) {
        CloseHandle(stop_event);
        stop_event = nullptr;
    }
}

bool StopRequests::requested() const {
    return stop_noted;
}

bool StopRequests::wait(std::chrono::milliseconds timeout) const {
    if (!stop_noted) {
        const auto step = static_cast<DWORD>(std::max<long long>(timeout.count(), 0));
        if (stop_event != nullptr) {
            WaitForSingleObject(stop_event, step);
        } else {
            Sleep(step);
        }
    }
    return stop_noted;
}

void wait_for_key_if_alone_on_console() {
    // The window is going: no key can be pressed in it.
    if (console_closing) {
        return;
    }
    // Room for two: a count of 1 means no shell (cmd.exe, a script's host) shares the
    // console; 0 means there is none to wait in.
    DWORD process_ids[2];
    const bool alone = GetConsoleProcessList(process_ids, 2) == 1;
    const bool redirected = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_CHAR;
    if (!should_wait_for_key(alone, redirected)) {
        return;
    }
    std::fflush(stderr);
    std::fputs("Press any key to close this window.\n", stdout);
    std::fflush(stdout);
    _getch();
}

ChangeNotices::ChangeNotices(const std::string& root) {
    // One notification for the whole tree: names come and go, sizes and times change.
    const HANDLE notice =
        FindFirstChangeNotificationW(system_path(root).c_str(), TRUE,
                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                         FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    handle_ = notice == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(notice);
}

ChangeNotices::~ChangeNotices() {
    if (handle_ != -1) {
        FindCloseChangeNotification(reinterpret_cast<HANDLE>(handle_));
    }
}

void ChangeNotices::add_folder(const std::string&) {}

ChangeNotices::Wake ChangeNotices::wait(const StopRequests& stop,
                                        std::chrono::milliseconds timeout) {
    if (handle_ == -1 || stop_event == nullptr) {
        return stop.wait(timeout) ? Wake::stop : Wake::timeout;
    }
    if (stop_noted) {
        return Wake::stop;
    }
    const HANDLE notice = reinterpret_cast<HANDLE>(handle_);
    const HANDLE handles[2] = {stop_event, notice};
    const auto step = static_cast<DWORD>(std::max<long long>(timeout.count(), 0));
    const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, step);
    if (stop_noted) {
        return Wake::stop;
    }
    if (woken == WAIT_OBJECT_0 + 1) {
        FindNextChangeNotification(notice);
        return Wake::change;
    }
    return Wake::timeout;
}

}  // namespace walsmith
