#include "support/expected_text.h"

#include <ctime>

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string with_path(const std::string& pattern, const std::string& path) {
    std::string text = pattern;
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, path);
    }
    return text;
}
