// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <exception>

#include "common/message_sink.h"
#include "common/platform.h"
#include "preview/preview_run.h"

using namespace walsmith;

int main(int argc, char** argv) {
    const ConsoleCloseGuard console_close;  // made first, so it waits after every message
    StdioSink sink;
    try {
        const ProgramArguments arguments(argc, argv);
        // Progress lines help a person watching a large pack, never a log or a pipe.
        return preview_main(arguments.count(), arguments.values(), standard_error_is_terminal(),
                            sink);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Error: %s\n", failure.what());
    }
    return 1;
}
