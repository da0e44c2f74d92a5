// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/write_failures.h"

#include "common/platform.h"
#include "common/text_format.h"

namespace walsmith {

void note_write_failure(WriteFailures& failures, const std::string& path,
                        const std::string& reason) {
    // The test sees the count before this failure is added, so only the first failure sets the
    // text; later ones are just counted.
    if (failures.count++ == 0) {
        failures.first = path + ": " + reason;
    }
}

void note_write_failure(WriteFailures& failures, const std::string& path, int error_number) {
    note_write_failure(failures, path, system_error_text(error_number));
}

void add_write_failures(WriteFailures& into, const WriteFailures& more) {
    // Tested before the counts are summed: with 0 noted and 2 more, the first text comes from
    // `more`; with 1 noted, the earlier text stays and the count becomes 3.
    if (into.count == 0) {
        into.first = more.first;
    }
    into.count += more.count;
}

std::string write_failures_line(const WriteFailures& failures) {
    if (failures.count == 0) {
        return {};
    }
    if (failures.count == 1) {
        return format_text("Error: 1 file was not written: %s\n", failures.first.c_str());
    }
    return format_text("Error: %d files were not written; the first: %s\n", failures.count,
                       failures.first.c_str());
}

}  // namespace walsmith
