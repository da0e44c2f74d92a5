// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/platform_expectations.h"

#include <algorithm>

#include "support/run_tool.h"

namespace walsmith {

// Decides from the ending of the tool binary's path whether a Windows program is under test, and
// puts expected text, paths and skip reasons into the form that program gives. The other functions
// ask this one on each call and keep no state, so they can be used in any order. For a native
// binary, text and relative paths pass through unchanged and no need is reported as unsupported.
bool testing_windows_build() {
    std::string binary = tool_binary();
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char holding a non-ASCII path byte can have. Lower-casing lets "WALSMITH.EXE"
    // match too.
    std::transform(binary.begin(), binary.end(), binary.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return binary.ends_with(".exe");
}

std::vector<uint8_t> text_file_bytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (const char c : text) {
        // Each "\n" gains its own "\r" whatever stands before it: "a\nb" becomes the four bytes a,
        // CR, LF, b.
        if (c == '\n' && testing_windows_build()) {
            bytes.push_back('\r');
        }
        bytes.push_back(static_cast<uint8_t>(c));
    }
    return bytes;
}

std::string console_text(std::string printed) {
    if (!testing_windows_build()) {
        return printed;
    }
    std::string text;
    for (size_t i = 0; i < printed.size(); ++i) {
        // Only a "\r" directly before "\n" is dropped; a lone one, or one at the very end, stays
        // in the text and shows up in the comparison.
        if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n') {
            continue;
        }
        // Looks back in `printed`, not in `text`, where the "\r" of a proper pair is already gone.
        // "a\r\nb\n" gives "a\nb<LF>\n".
        if (printed[i] == '\n' && (i == 0 || printed[i - 1] != '\r')) {
            text += "<LF>";
        }
        text += printed[i];
    }
    return text;
}

std::string file_too_large_text() {
    return testing_windows_build() ? "Invalid argument" : "File too large";
}

std::string program_name(const std::string& name) {
    // Wine shows the Linux root as drive Z:.
    const std::string binary = program_binary(name);
    return testing_windows_build() ? typed_absolute(binary) : binary;
}

std::string typed_relative(const std::string& slash_path) {
    std::string typed = slash_path;
    if (testing_windows_build()) {
        std::replace(typed.begin(), typed.end(), '/', '\\');
    }
    return typed;
}

std::string typed_absolute(const std::filesystem::path& path) {
    // Normalised while the separators are still slashes, so "." and ".." are resolved by name
    // alone, without following links. On Windows "/tmp/a/../b" then ends as "Z:\tmp\b".
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    return testing_windows_build() ? "Z:" + typed_relative(absolute) : absolute;
}

// Reverses typed_relative for a Windows binary. Natively a backslash must survive, since there it
// belongs to the file name.
std::string path_named_by(const std::string& typed) {
    std::string path = typed;
    if (testing_windows_build()) {
        std::replace(path.begin(), path.end(), '\\', '/');
    }
    return path;
}

std::string where_folders_open_as_files(const std::string& printed) {
    return testing_windows_build() ? "" : printed;
}

// The reasons are string literals, so the returned pointer stays valid and the caller frees
// nothing.
const char* unsupported_reason(Needs need) {
    if (!testing_windows_build()) {
        return nullptr;
    }
    switch (need) {
        case Needs::symbolic_links:
            return "Wine shows Linux symbolic links as plain files and folders, and leaves "
                   "out of a listing those that lead nowhere";
        case Needs::permission_bits:
            return "Windows has no POSIX permission bits to keep";
        case Needs::unreadable_folders:
            // Windows refuses such a listing with ERROR_ACCESS_DENIED.
            return "Wine lists a folder it may not read as an empty one (FindFirstFile gives "
                   "ERROR_FILE_NOT_FOUND)";
        case Needs::read_only_folders:
            // Wine's server creates the files a Windows program opens, as the user who
            // started it and with that user's permission override.
            return "Wine's server, not the program, creates a new file, and the permission "
                   "override the test gives up is still the server's";
        case Needs::page_in_browser:
            return "the page is loaded in Chromium against the native build only";
        case Needs::address_space_limit:
            return "Wine cannot start a program under a lowered address-space limit";
        case Needs::killed_mid_write:
            return "the Windows program runs inside the Wine loader, which the test cannot kill "
                   "at a chosen moment";
        case Needs::named_pipes:
            return "a Linux FIFO is no Windows named pipe";
        case Needs::byte_names:
            return "Windows file names are UTF-16: bytes that are not UTF-8 cannot be named";
        case Needs::case_sensitivity:
            return "Windows file names ignore letter case: wall.wal and wall.WAL name one file";
        case Needs::backslash_names:
            return "on Windows a backslash separates folders";
    }
    // Reached only by a value with no case above, so a new enumerator counts as supported on
    // Windows until it gets a reason.
    return nullptr;
}

}  // namespace walsmith
