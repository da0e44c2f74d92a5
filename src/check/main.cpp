// SPDX-License-Identifier: GPL-2.0-or-later
#include "check/check_options.h"
#include "check/check_run.h"
#include "common/program_main.h"

// Runs check_main through the shared program wrapper, handing it kCheckCannotRun as well.
int main(int argc, char** argv) {
    return walsmith::run_program_main(argc, argv, walsmith::check_main, walsmith::kCheckCannotRun);
}
