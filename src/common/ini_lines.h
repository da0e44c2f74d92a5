#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// Reads a textureinfo.ini file line by line in pieces of at most 255 characters,
// each cut at its first carriage return or line feed; a longer line goes on as the
// next piece. A UTF-8 byte-order mark at the start of the file is skipped.
class IniLineReader {
  public:
    static std::optional<IniLineReader> open(const std::string& path);
    bool next(std::string& line);

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit IniLineReader(std::FILE* file) : file_(file) {}
    std::unique_ptr<std::FILE, Closer> file_;
};

// The section name of a header line: the text after a leading "[" up to the first "]"
// or the end of the line, at most 63 characters. Nothing when the line is no header.
std::optional<std::string> ini_section_name(const std::string& line);
