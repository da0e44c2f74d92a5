// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace walsmith {

// The local date as "%Y-%m-%d", which the converter's help and run footer show.
std::string run_date();

// The local time of day as "[%H:%M:%S] ", which begins each line the watch modes print.
std::string clock_stamp();

}  // namespace walsmith
