// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/expected_text.h"

#include <algorithm>
#include <ctime>
#include <sstream>

namespace walsmith {

// Makes the strings that tests compare the tool's output with: the date, a filled message pattern,
// sorted output lines and the name in a WAL header.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string with_path(const std::string& pattern, const std::string& path) {
    std::string text = pattern;
    // Only the first "%s" is replaced, and a pattern without one comes back unchanged.
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, path);
    }
    return text;
}

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string wal_name(const std::vector<uint8_t>& wal) {
    // The name fills the first 32 bytes, so shorter input gives an empty name.
    if (wal.size() < 32) {
        return {};
    }
    std::string name(wal.begin(), wal.begin() + 32);
    // With no NUL in the field, find gives npos and substr keeps all 32 characters.
    return name.substr(0, name.find('\0'));
}

}  // namespace walsmith
