// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace walsmith {

class MessageSink;

// What the alpha scan learns of one TGA.
struct AlphaUse {
    bool read = false;       // the file was read to its end, or is of a kind not analysed
    bool has_alpha = false;  // some pixel has an alpha other than 255
    bool is_semi = false;    // at least 10 percent of the pixels have an alpha from 2 to 253
};

// Only 32-bit true-colour images (plain or run-length) are analysed, as their pixels stream
// from the file (so a few hundred KiB are held whatever its size); one past the size limit is
// refused with a line that says so.
AlphaUse analyze_alpha(const std::string& tga_path, MessageSink& sink);

}  // namespace walsmith
