/*
 * Turns an ini file into a series of short text pieces and picks the section names out of header
 * lines.
 */
#include "common/ini_lines.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/platform.h"

namespace {
constexpr size_t kPieceSize = 256;  // 255 characters and the terminator
constexpr size_t kSectionLimit = 63;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

std::optional<IniLineReader> IniLineReader::open(const std::string& path) {
    std::FILE* file = open_for_reading(path, "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    // The reader owns the stream from here on and closes it.
    IniLineReader reader(file);
    // Editors that save UTF-8 may start the file with a byte-order mark; it is no text.
    char start[kByteOrderMark.size()];
    const size_t got = std::fread(start, 1, sizeof start, file);
    // A file shorter than the mark cannot match either, and rewinding also clears the end-of-file
    // state that the short read left.
    if (std::string_view(start, got) != kByteOrderMark) {
        std::rewind(file);
    }
    return reader;
}

bool IniLineReader::next(std::string& line) {
    char piece[kPieceSize];
    if (std::fgets(piece, sizeof piece, file_.get()) == nullptr) {
        return false;
    }
    // Without a line end this only rewrites the terminator: a line of 300 characters comes as 255
    // and then 45.
    piece[std::strcspn(piece, "\r\n")] = '\0';
    line = piece;
    return true;
}

std::optional<std::string> ini_section_name(const std::string& line) {
    if (line.empty() || line[0] != '[') {
        return std::nullopt;
    }
    const size_t close = line.find(']', 1);
    // The bracket at index 0 is not counted: "[abc]" closes at 4 and gives 3, as does "[abc" with
    // its size of 4.
    const size_t length = (close == std::string::npos ? line.size() : close) - 1;
    return line.substr(1, std::min(length, kSectionLimit));
}
