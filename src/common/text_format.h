// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace walsmith {

// printf-style formatting into a string: the tool's message texts are printf patterns.
[[gnu::format(printf, 1, 2)]] std::string format_text(const char* pattern, ...);

// The standard error-number report, naming the file it failed on: "label: path: system text\n".
std::string errno_report(const char* label, const std::string& path, int error_number);

// The companions' report of a file they could not write: "Error: cannot write path: system
// text\n".
std::string cannot_write_report(const std::string& path, int error_number);

// The refusal of an output that would land outside the game folder (lands_inside), with
// what was not done: "Error: path resolves outside the game folder; not <deed>\n".
std::string outside_game_report(const std::string& path, const char* deed);

// The letter in lower case when it is an ASCII capital, as the C locale folds letters.
inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive test that the text from the name's last "." on is `extension` (given in
// lower case, with its ".").
bool has_extension(const std::string& name, std::string_view extension);
}  // namespace walsmith
