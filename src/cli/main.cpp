// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/walsmith_main.h"
#include "common/program_main.h"

// Runs walsmith_main through the shared program wrapper and returns its status.
int main(int argc, char** argv) {
    return walsmith::run_program_main(argc, argv, walsmith::walsmith_main);
}
