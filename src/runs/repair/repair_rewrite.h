// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "common/write_failures.h"
#include "core/loading/tga_load.h"

namespace walsmith {

class MessageSink;

// Rewrites the loaded TGA `source` as an uncompressed bottom-left, left-to-right image at
// `destination` (the walk passes the same path twice): 32-bit where the source has alpha,
// else 24-bit, with the source's permission bits and, as far as the process may, its owner
// and group. The destination is replaced only by a complete file, so on any failure it
// is as it was. The "Fixed" lines are printed only once it is replaced. True when the
// destination was written, else false after a line on standard error (none for a failed
// allocation); a destination that could not be written is noted in `failures` too.
bool fix_tga(const TgaLoad& load, const std::string& source, const std::string& destination,
             MessageSink& sink, WriteFailures& failures);

// The same for the file at `source`, loaded for the purpose.
bool fix_tga(const std::string& source, const std::string& destination, MessageSink& sink,
             WriteFailures& failures);

}  // namespace walsmith
