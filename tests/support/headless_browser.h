// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/game_folder.h"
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

// A page kept open in headless Chromium (the same flags as run_chromium), driven through the
// DevTools protocol on a pipe, for a page that changes by itself while it is open. Ends the
// browser when it goes away.
class OpenPage {
  public:
    OpenPage(const std::string& browser, const std::string& url);
    ~OpenPage();
    OpenPage(const OpenPage&) = delete;
    OpenPage& operator=(const OpenPage&) = delete;

    // The value of the JavaScript `expression` in the page, as JSON text (a string in its
    // quotes); nothing when the browser does not answer within ten seconds.
    std::optional<std::string> evaluate(const std::string& expression);

  private:
    std::optional<std::string> call(const std::string& method, const std::string& params,
                                    bool in_page);
    TempFolder profile_;
    pid_t browser_ = -1;
    int to_browser_ = -1;
    int from_browser_ = -1;
    int next_id_ = 1;
    std::string session_;
    std::string received_;  // what came after the last whole message
};

}  // namespace walsmith
