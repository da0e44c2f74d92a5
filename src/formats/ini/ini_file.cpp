// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/ini/ini_file.h"

#include <algorithm>
#include <string_view>

namespace walsmith {

namespace {

constexpr size_t kPieceLimit = 255;
constexpr size_t kSectionLimit = 63;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The size is tested first because std::equal gets no end for `bytes`. The cast matters where char
// is signed: there 0xEF would compare as -17 with 239.
bool starts_with_mark(std::span<const uint8_t> bytes) {
    return bytes.size() >= kByteOrderMark.size() &&
           std::equal(kByteOrderMark.begin(), kByteOrderMark.end(), bytes.begin(),
                      [](char mark, uint8_t byte) { return static_cast<uint8_t>(mark) == byte; });
}

}  // namespace

IniFile parse_ini(std::span<const uint8_t> bytes) {
    if (starts_with_mark(bytes)) {
        bytes = bytes.subspan(kByteOrderMark.size());
    }
    IniFile file;
    uint32_t number = 1;
    size_t at = 0;
    while (at < bytes.size()) {
        // A piece runs through its line feed, or to its 255th byte.
        const size_t limit = std::min(bytes.size(), at + kPieceLimit);
        size_t end = at;
        while (end < limit && bytes[end] != '\n') {
            ++end;
        }
        // False when the piece stopped at its limit or at the end of the file. With 255 bytes
        // before a line feed, the line feed becomes an empty piece of its own under the same
        // number.
        const bool line_ends = end < limit;
        size_t cut = at;
        // What follows a carriage return or NUL within the piece is dropped, since `at` moves on
        // from `end`, not `cut`.
        while (cut < end && bytes[cut] != '\r' && bytes[cut] != '\0') {
            ++cut;
        }
        IniLine line{std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                     number};
        if (auto name = ini_section_name(line.text)) {
            file.sections.push_back(IniSection{std::move(*name), number, {}});
        } else if (!file.sections.empty()) {
            file.sections.back().lines.push_back(std::move(line));
        } else {
            file.leading.push_back(std::move(line));
        }
        // Each pass takes at least one byte, a line feed if nothing else, so the loop ends.
        at = line_ends ? end + 1 : end;
        number += line_ends ? 1 : 0;
    }
    return file;
}

std::optional<std::string> ini_section_name(const std::string& line) {
    if (line.empty() || line[0] != '[') {
        return std::nullopt;
    }
    const size_t close = line.find(']', 1);
    // The 1 taken off is the "[": "[wall]" has its "]" at 5 and gives 4 characters. "[]" gives an
    // empty name, which is still a header.
    const size_t length = (close == std::string::npos ? line.size() : close) - 1;
    return line.substr(1, std::min(length, kSectionLimit));
}

}  // namespace walsmith
