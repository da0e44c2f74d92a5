// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace walsmith {

// The files a run was to write and could not, for the line that ends it: a build script that
// goes on after a run that wrote nothing ships stale files.
struct WriteFailures {
    int32_t count = 0;
    std::string first;  // the first file and why it was not written: "path: reason"
};

// Notes one more file that was not written, and why (the system's text, say).
void note_write_failure(WriteFailures& failures, const std::string& path,
                        const std::string& reason);
// The same with the system's text for `error_number`.
void note_write_failure(WriteFailures& failures, const std::string& path, int error_number);

// Adds the failures of a part of the run (one texture's), which came after those already noted.
void add_write_failures(WriteFailures& into, const WriteFailures& more);

// "Error: 1 file was not written: <first>\n" or "Error: N files were not written; the first:
// <first>\n"; nothing when every file was written.
std::string write_failures_line(const WriteFailures& failures);

// The exit status of a run that went to its end but could not write every file it was to.
inline constexpr int kFilesNotWritten = 2;

}  // namespace walsmith
