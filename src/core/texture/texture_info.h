// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/ini/ini_file.h"

namespace walsmith {

class MessageSink;

// What a texture's textureinfo.ini section gives it: the surface numbers, in WAL header
// order, the next frame of its animation, and the conversion's own settings that a section
// may make. Made from the three numbers alone where only they matter.
struct TextureInfo {
    TextureInfo(uint32_t flags_ = 0, uint32_t contents_ = 0, uint32_t value_ = 0)
        : flags(flags_), contents(contents_), value(value_) {}

    uint32_t flags;
    uint32_t contents;
    uint32_t value;
    // The next frame's texture name, as written (the header stores its first 31
    // characters); empty for none.
    std::string animation;
    std::optional<uint32_t> dither;  // percent, 0 to 100, when the section sets it
    std::optional<uint32_t> scale;   // 1, 2, 4 or 8, when the section sets it
};

// The keys of a section, in the order the converter tries them on each line. Every key but
// Animation (a texture name) takes a number.
enum class TextureKey { flags, value, contents, dither, scale, animation };
struct TextureKeyName {
    TextureKey key;
    std::string_view name;  // as a line must start, followed by "="
};
inline constexpr TextureKeyName kTextureKeys[] = {
    {TextureKey::flags, "Flags"},       {TextureKey::value, "Value"},
    {TextureKey::contents, "Contents"}, {TextureKey::dither, "Dither"},
    {TextureKey::scale, "Scale"},       {TextureKey::animation, "Animation"}};

// A section line the converter applies: one that starts exactly with a key and "=".
struct KeyLine {
    TextureKey key;
    std::string_view name;
    std::string_view value;  // the text after the "="
};
std::optional<KeyLine> match_key_line(std::string_view line);

// The factors a texture's source may be reduced by (Scale=, -scale); 1 is none.
inline bool is_scale_factor(uint32_t factor) {
    return factor == 1 || factor == 2 || factor == 4 || factor == 8;
}

// The next frame's name after "Animation=": the text without white space around it.
std::string_view read_ini_name(std::string_view text);

// A number after a key, as the converter reads it: leading white space, an optional sign,
// decimal digits, and the rest ignored.
struct IniNumber {
    std::optional<uint32_t> value;  // nothing when no digit follows: the line is ignored
    bool out_of_range = false;      // the digits pass 32 bits: the value is the largest
    bool negative = false;          // a minus sign: the value is the two's complement
    std::string_view rest;          // the text after the digits
};
IniNumber read_ini_number(std::string_view text);

// Looks the texture up in a folder's parsed file: true when a section named after the
// texture's base name matched; its keys are applied to `info` in file order. Prints the
// matched and key lines, naming the file in `folder`, and a warning, with its line number,
// for each line of the section that names a key but is not read as written
// (ini_line_reading.h): what is done instead. An Animation= line without a name is ignored.
bool lookup_texture_info(const IniFile& ini, const std::string& folder,
                         const std::string& texture_name, TextureInfo& info, MessageSink& sink);

// The warnings of the key lines before the file's first section, which no texture gets: once
// for the file, where a run reads it.
void warn_of_leading_lines(const IniFile& ini, const std::string& folder, MessageSink& sink);

// The TGA a section of "<folder>/textureinfo.ini" names, where -scanini looks for it.
std::string section_tga_path(const std::string& folder, const IniSection& section);

}  // namespace walsmith
