// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/texture_ini.h"

#include "common/text_format.h"
#include "ini/ini_file.h"

namespace walsmith {

// Builds textureinfo.ini text from textures' surface numbers, and tests whether a name can head a
// section by parsing a one-line file back and comparing the result.
bool fits_ini_section(const std::string& name) {
    const std::string header = "[" + name + "]\n";
    const IniFile ini = parse_ini({reinterpret_cast<const uint8_t*>(header.data()), header.size()});
    return !name.empty() && ini.sections.size() == 1 && ini.sections[0].name == name;
}

std::string texture_ini_text(const std::vector<IniTexture>& textures) {
    std::string text;
    for (const IniTexture& texture : textures) {
        // The separator goes before each texture but the first, so the text neither starts nor
        // ends with a blank line, and no textures give an empty text.
        if (!text.empty()) {
            text += "\n";
        }
        text += format_text("[%s]\nFlags=%u\nContents=%u\nValue=%u\n", texture.section.c_str(),
                            texture.info.flags, texture.info.contents, texture.info.value);
    }
    return text;
}

}  // namespace walsmith
