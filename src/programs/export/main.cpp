// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/program_main.h"
#include "programs/export/export_main.h"

// Hands the process arguments to export_main through run_program_main and returns the result.
int main(int argc, char** argv) {
    return walsmith::run_program_main(argc, argv, walsmith::export_main);
}
