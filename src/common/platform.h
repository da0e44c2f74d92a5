// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The operating-system services behind the file helpers, with one implementation per
// platform: platform_posix.cpp and platform_win32.cpp (the build takes the one that fits).
// Every path is UTF-8 text. On Windows the wide-character system calls are used, and a path
// whose full form passes the classic 260-character limit is handed over in the
// extended-length form, so no length of path is refused.
// file_status and list_folder (file_system.h) are implemented there too.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace walsmith {

// The characters that end a folder name in a path: "/" everywhere, the backslash too on
// Windows.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// An error number beyond the C library's: the file is held open by another program and
// could not be replaced. Only Windows gives it.
inline constexpr int kFileInUseError = 0x5753;

// Opens a file for reading ("r" or "rb") by its UTF-8 path; nullptr with errno set on
// failure. A named pipe reads as an empty file instead of waiting for a writer.
std::FILE* open_for_reading(const std::string& path, const char* mode);

// Creates `path`, which must not exist yet, and opens it for writing; text mode turns line
// feeds into the platform's line ends. Gives nullptr and the reason (EEXIST when the name is
// taken) in `error_number`.
std::FILE* create_new_file(const std::string& path, bool text, int& error_number);

// Removes a file; false with errno set.
bool remove_file(const std::string& path);

// False, with EACCES in `error_number`, when an existing file at `path` is one the process may
// not write (read-only: its permission bits, or on Windows its attribute); true otherwise,
// also when nothing is there.
bool may_write_file(const std::string& path, int& error_number);

// Renames `from` over `to`, replacing an existing file. False with the reason in
// `error_number`.
bool replace_file(const std::string& from, const std::string& to, int& error_number);

// The path a write to `path` should replace: a symbolic link is followed to its target.
std::string resolve_link(const std::string& path);

// The absolute path of an existing file or folder with every link on the way resolved
// (realpath; on Windows the final path of an open handle). Nothing, with the reason as an
// error number in `error_number`, when it cannot be resolved.
std::optional<std::string> real_path(const std::string& path, int& error_number);

// 64-bit positions and sizes of an open stream.
bool seek_stream(std::FILE* file, uint64_t offset);
std::optional<uint64_t> stream_size(std::FILE* file);

// The permission bits of a file, where the platform keeps them (nothing on Windows).
std::optional<unsigned> permission_bits(const std::string& path);
// Gives the open file the permission bits `mode`; false with the reason in `error_number`.
bool set_permission_bits(std::FILE* file, unsigned mode, int& error_number);

// The user and group that own a file, where the platform has them.
struct FileOwner {
    unsigned long user = 0;
    unsigned long group = 0;
};
std::optional<FileOwner> file_owner(const std::string& path);
// Hands the open file to `owner` as far as the process may: a change it is not permitted
// (EPERM, as for an ordinary user giving a file away) is not a failure. False with the
// reason in `error_number` on any other error.
bool set_file_owner(std::FILE* file, const FileOwner& owner, int& error_number);

// The system's text for an error number (strerror, and kFileInUseError).
std::string system_error_text(int error_number);

unsigned long current_process_id();

// True when standard error is a terminal (a console on Windows) rather than a file or a pipe.
bool standard_error_is_terminal();

// Asks the allocator to keep freed image-sized blocks for reuse instead of handing them
// back to the system at once: worker threads that each allocate and free an image per
// texture otherwise spend much of their time faulting fresh pages in.
void keep_freed_memory_for_reuse();

// The machine's physical memory in bytes, when the system tells it.
std::optional<uint64_t> physical_memory();

std::tm local_time(std::time_t moment);

// The process's arguments as UTF-8 texts, the invocation name first. While it lives, a
// Windows console shows UTF-8 output (its code page is put back afterwards).
class ProgramArguments {
  public:
    ProgramArguments(int argc, char** argv);
    ~ProgramArguments();
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int count() const { return static_cast<int>(texts_.size()); }
    const char* const* values() const { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
    [[maybe_unused]] unsigned saved_code_page_ = 0;  // used on Windows only
};

// Whether a program should wait for a key before its console window closes: only when it is
// the one process on its console (started from Explorer, by double-click or by dropping a
// folder on it, so the window vanishes with it) and its output goes to that window. From a
// Command Prompt, a script or with its output redirected it never waits.
constexpr bool should_wait_for_key(bool alone_on_console, bool output_redirected) {
    return alone_on_console && !output_redirected;
}

// Asks the system as should_wait_for_key needs and, where it says so, prints "Press any key
// to close this window." and waits for a key. Windows only; elsewhere it never waits.
void wait_for_key_if_alone_on_console();

// Held for the whole of a program's main: on leaving it, whatever the outcome, the window
// the program was started in stays open until a key is pressed (see above).
class ConsoleCloseGuard {
  public:
    ConsoleCloseGuard() = default;
    ~ConsoleCloseGuard() { wait_for_key_if_alone_on_console(); }
    ConsoleCloseGuard(const ConsoleCloseGuard&) = delete;
    ConsoleCloseGuard& operator=(const ConsoleCloseGuard&) = delete;
};

}  // namespace walsmith
