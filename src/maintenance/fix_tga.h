#pragma once

#include <string>

class MessageSink;

// Rewrites the TGA at `source` as an uncompressed 24-bit bottom-left image at
// `destination` (the walk passes the same path twice). The source is read whole and
// closed first; the destination is replaced only by a complete file, so on any failure
// it is as it was. Gives 1 when the destination was written, 0 on failure after a line
// on standard error (none for a failed allocation).
int fix_tga(const std::string& source, const std::string& destination, MessageSink& sink);
