// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "core/loading/tga_load.h"
#include "formats/tga/tga_check.h"

namespace walsmith {

class MessageSink;

// The conversion gate's texts (conversion and -scantga): one message on standard error for
// each refusal of `check_tga`, nothing for an acceptance.
void report_tga_verdict(const TgaVerdict& verdict, const TgaLoad& load, const std::string& path,
                        MessageSink& sink);

// The gate's line for a picture past the size limit: "Error: <path> is too large: 26755x26755
// pixels take 2147490075 bytes, 2 GiB or more".
std::string too_large_report(const std::string& path, const PictureSize& size);

// The gate's verdict on a loaded file (cannot_open when it could not be opened).
TgaVerdict gate_verdict(const TgaLoad& load, ColourMapped mapped = ColourMapped::refused);

// The gate on a loaded file: true when it may be converted, else after its one message.
bool validate_tga(const TgaLoad& load, const std::string& path, MessageSink& sink,
                  ColourMapped mapped = ColourMapped::refused);

// The same for the file at `path`, loaded for the purpose.
bool validate_tga(const std::string& path, MessageSink& sink);

}  // namespace walsmith
