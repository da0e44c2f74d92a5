#pragma once

#include <string>

class MessageSink;

// Rewrites the TGA at `source` as an uncompressed bottom-left, left-to-right image at
// `destination` (the walk passes the same path twice): 32-bit where the source has alpha,
// else 24-bit, with the source's permission bits and, as far as the process may, its owner
// and group. The source is read whole and closed first; the destination is replaced only
// by a complete file, so on any failure it is as it was. The "Fixed" lines are printed
// only once it is replaced. Gives 1 when the destination was written, 0 on failure after
// a line on standard error (none for a failed allocation).
int fix_tga(const std::string& source, const std::string& destination, MessageSink& sink);
