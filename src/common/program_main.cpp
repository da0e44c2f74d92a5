// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/program_main.h"

#include <cstdio>
#include <exception>

#include "common/message_sink.h"
#include "common/platform.h"

namespace walsmith {

// Returns the entry's own status, or failure_status when building the arguments or running the
// entry throws a std::exception.
int run_program_main(int argc, char** argv, ProgramEntry entry, int failure_status) {
    // Declared before the try block, so it outlives the handler and its error line.
    const ConsoleCloseGuard console_close;
    StdioSink sink;
    try {
        const ProgramArguments arguments(argc, argv);
        return entry(arguments.count(), arguments.values(), sink);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Error: %s\n", failure.what());
    }
    return failure_status;
}

}  // namespace walsmith
