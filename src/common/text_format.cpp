#include "common/text_format.h"

#include <strings.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string format_text(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

std::string errno_report(const char* label, int error_number) {
    return std::string(label) + ": " + std::strerror(error_number) + "\n";
}

bool has_tga_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot != std::string::npos && strcasecmp(name.c_str() + dot, ".tga") == 0;
}
