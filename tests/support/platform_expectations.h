// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace walsmith {

// Everything the end-to-end tests expect differently when they run the Windows build
// (walsmith.exe, under Wine here) instead of the native one. No other test file asks which
// platform it runs on.

// True when the binary under test is a Windows program.
bool testing_windows_build();

// A text file's bytes as the tool writes it: line ends become the platform's.
std::vector<uint8_t> text_file_bytes(const std::string& text);

// A captured standard stream with the platform's line ends turned back into "\n", so
// tests compare one text on every platform. A bare "\n" where "\r\n" belongs shows up as
// "<LF>\n" and fails the comparison.
std::string console_text(std::string printed);

// The system's text for a write past the file-size limit (RLIMIT_FSIZE set in the child
// before exec): EFBIG natively; Wine hands the Windows program an invalid-parameter status.
std::string file_too_large_text();

// The invocation name the program under test called `name` sees for itself (the help's
// "Usage: %s" line).
std::string program_name(const std::string& name = "walsmith");

// A path relative to the working folder, written with the platform's own separator.
std::string typed_relative(const std::string& slash_path);
// An absolute path as a user of the platform types it.
std::string typed_absolute(const std::filesystem::path& path);
// The slash path, relative to the working folder, that `typed` names for the binary under
// test: on Windows a backslash separates folders, elsewhere it is a character of a name.
std::string path_named_by(const std::string& typed);

// What a run prints for a folder it opens as a text file: `printed` where the system lets a
// folder be opened like a file (POSIX; the reads then give nothing), nothing on Windows,
// which refuses the open.
std::string where_folders_open_as_files(const std::string& printed);

// What some tests need from the system under test.
enum class Needs {
    symbolic_links,       // links are followed as the tool's own platform does
    permission_bits,      // POSIX permission bits are kept by a rewrite
    unreadable_folders,   // a folder the test makes unreadable cannot be listed by the tool
    read_only_folders,    // a folder the test makes read-only cannot be written by the tool
    page_in_browser,      // the page the preview wrote is loaded in a browser of this machine
    address_space_limit,  // the tool runs under a lowered RLIMIT_AS
    killed_mid_write,     // the test can SIGKILL the tool process itself at any moment
    named_pipes,          // a FIFO in the tree is a named pipe to the tool too
    byte_names,           // file names may hold bytes that are not UTF-8
    case_sensitivity,     // two names that differ in letter case only are two files
    backslash_names,      // a backslash is a character of a file name, not a separator
};

// Why a test that needs `need` cannot run against the binary under test, or nullptr.
const char* unsupported_reason(Needs need);

#define SKIP_UNLESS_SUPPORTED(need)                          \
    do {                                                     \
        if (const char* reason = unsupported_reason(need)) { \
            GTEST_SKIP() << reason;                          \
        }                                                    \
    } while (false)

}  // namespace walsmith
