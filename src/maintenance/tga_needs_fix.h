#pragma once

#include <string>

class MessageSink;

inline constexpr int kTgaNeedsFix = 1;
inline constexpr int kTgaLeftAlone = 0;
inline constexpr int kTgaUnusable = -1;

// Decides whether the TGA at `path` is rewritten: 1 it needs repair (colour-mapped or
// greyscale 8-bit, a top-left origin, or columns stored right to left), 0 it is left
// alone (also when it cannot be opened), -1 it is unusable, after a line on standard
// error. Reads only the header and, for run-length files, the packet bytes; never writes.
int tga_needs_fix(const std::string& path, MessageSink& sink);
