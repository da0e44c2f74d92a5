// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "common/platform.h"

using namespace walsmith;

// The window of a program started from Explorer closes with it, so only then is a key waited
// for; a shell, a script or a redirection must never be held up.
TEST(ConsoleClose, WaitsOnlyWhenAloneOnAConsoleThatShowsItsOutput) {
    struct Case {
        const char* started;
        bool alone_on_console;
        bool output_redirected;
        bool waits;
    };
    const Case cases[] = {
        {"by double-click or a folder dropped on it", true, false, true},
        {"from a shortcut, output redirected", true, true, false},
        {"from a Command Prompt", false, false, false},
        {"from a script, output redirected", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        EXPECT_EQ(should_wait_for_key(c.alone_on_console, c.output_redirected), c.waits);
    }
}
