#pragma once

#include <string>

// Today's local date as the tool prints it ("%Y-%m-%d").
std::string today();

// The message pattern with its "%s" replaced by `path`, as the tool prints it.
std::string with_path(const std::string& pattern, const std::string& path);
