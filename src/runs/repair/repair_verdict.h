// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "core/loading/tga_load.h"
#include "formats/tga/tga_header.h"

namespace walsmith {

class MessageSink;

// What the repair makes of one TGA.
enum class RepairVerdict {
    left_alone,  // nothing to repair (also when it cannot be opened)
    needs_fix,   // colour-mapped or greyscale 8-bit, or not stored bottom-left, left to right
    unusable,    // refused after a line on standard error
};

// The bytes past the header that the repair reads of a file of this header: none for one
// it leaves alone or refuses by its header, the stream of a run-length image, all of one it
// rewrites.
bool repair_reads_data(const TgaHeader& header);

// The refusal of a file whose repaired picture would be past the size limit, which neither the
// rewrite nor the converter takes: true after its line on standard error.
bool refuse_too_large(const TgaHeader& header, const std::string& path, MessageSink& sink);

// Decides whether the loaded TGA at `path` is rewritten. Looks only at the header and, for
// run-length files, the packet bytes.
RepairVerdict tga_needs_fix(const TgaLoad& load, const std::string& path, MessageSink& sink);

// The same for the file at `path`, loaded for the purpose.
RepairVerdict tga_needs_fix(const std::string& path, MessageSink& sink);

}  // namespace walsmith
