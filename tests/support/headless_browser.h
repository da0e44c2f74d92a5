// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace walsmith {

// The browser for page tests: the path in WALSMITH_CHROMIUM when set, otherwise
// "chromium" found on PATH. Nothing when there is none.
std::optional<std::string> find_chromium();

// Opens `url` in headless Chromium with a new empty profile and the background
// networking turned off, adding `extra` (--dump-dom, --screenshot=FILE, ...). The sandbox
// is turned off only when running as root, where Chromium will not start with it. Ends
// the browser after a minute.
ProgramResult run_chromium(const std::string& browser, const std::vector<std::string>& extra,
                           const std::string& url);

}  // namespace walsmith
