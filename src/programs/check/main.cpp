// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/program_main.h"
#include "programs/check/check_main.h"
#include "runs/check/check_run.h"

// Hands check_main to the shared program wrapper, along with the checker's status for a run that
// cannot be done.
int main(int argc, char** argv) {
    return walsmith::run_program_main(argc, argv, walsmith::check_main, walsmith::kCheckCannotRun);
}
