// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/run_date.h"

#include <ctime>

#include "common/platform.h"

namespace walsmith {

namespace {

std::string local_now(const char* pattern) {
    const std::tm local = local_time(std::time(nullptr));
    char text[64] = {};
    // The callers' patterns need only 10 and 11 characters for a four-digit year; a text past 63
    // would leave the buffer's contents unspecified.
    std::strftime(text, sizeof text, pattern, &local);
    return text;
}

}  // namespace

std::string run_date() {
    return local_now("%Y-%m-%d");
}

std::string clock_stamp() {
    return local_now("[%H:%M:%S] ");
}

}  // namespace walsmith
