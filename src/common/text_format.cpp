// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/text_format.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "common/platform.h"

namespace walsmith {

// Builds message texts and tests file extensions. The report functions only return their line,
// newline included, and leave printing to the caller.
std::string format_text(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    // Measuring uses up an argument list, so it gets a copy and args stays fresh for the writing
    // pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text;
    // A negative length, vsnprintf's sign of failure, gives an empty text, as a length of 0 does.
    if (length > 0) {
        // One byte more for the terminating zero, dropped again below: "abc" measures 3, is
        // written into 4 and ends as 3.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

std::string errno_report(const char* label, const std::string& path, int error_number) {
    return std::string(label) + ": " + path + ": " + system_error_text(error_number) + "\n";
}

std::string cannot_write_report(const std::string& path, int error_number) {
    return "Error: cannot write " + path + ": " + system_error_text(error_number) + "\n";
}

std::string outside_game_report(const std::string& path, const char* deed) {
    return "Error: " + path + " resolves outside the game folder; not " + deed + "\n";
}

bool has_extension(const std::string& name, std::string_view extension) {
    // ASCII letters only, as a comparison in the C locale folds them.
    const auto dot = name.rfind('.');
    // For "a.tga" the dot is at 1 and 5 - 1 = 4 matches ".tga"; equal lengths also keep the loop's
    // indexing within both texts.
    if (dot == std::string::npos || name.size() - dot != extension.size()) {
        return false;
    }
    for (size_t i = 0; i < extension.size(); ++i) {
        if (ascii_lower(name[dot + i]) != extension[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace walsmith
