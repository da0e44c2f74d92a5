// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/platform.h"
#include "common/program_main.h"
#include "programs/preview/preview_main.h"

int main(int argc, char** argv) {
    return walsmith::run_program_main(
        argc, argv, [](int count, const char* const* values, walsmith::MessageSink& sink) {
            // Progress lines help a person watching a large pack, never a log or a pipe.
            return walsmith::preview_main(count, values, walsmith::standard_error_is_terminal(),
                                          sink);
        });
}
