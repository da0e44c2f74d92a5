#pragma once

#include <string>

class MessageSink;

// The gate before conversion: true when the TGA at `path` may be converted. A refusal
// prints exactly one message on standard error; an acceptance prints nothing.
bool validate_tga(const std::string& path, MessageSink& sink);
