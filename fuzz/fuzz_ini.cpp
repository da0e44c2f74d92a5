// SPDX-License-Identifier: GPL-2.0-or-later
// parse_ini and the texture lookup on an arbitrary textureinfo.ini. The texture names looked
// up are fixed ones plus the text of the file's first line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "common/message_sink.h"
#include "core/texture/texture_info.h"
#include "formats/ini/ini_file.h"

using namespace walsmith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const IniFile ini = parse_ini(std::span<const uint8_t>(data, size));
    for (const IniSection& section : ini.sections) {
        if (section.name.size() > 63) {
            std::abort();  // a section name is at most 63 characters
        }
        for (const IniLine& line : section.lines) {
            if (line.text.size() > 255 || line.number < section.number) {
                std::abort();  // lines are pieces of at most 255 bytes, after their header
            }
        }
    }
    const auto line_end = std::find(data, data + size, uint8_t{'\n'});
    const std::string first_line(data + (size > 0 && data[0] == '[' ? 1 : 0), line_end);
    BufferSink sink;
    for (const std::string& name : {std::string("wall1"), std::string("e1u1/wall1"), first_line}) {
        TextureInfo info;
        lookup_texture_info(ini, "ini", name, info, sink);
    }
    return 0;
}
