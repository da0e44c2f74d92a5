// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace walsmith {

class MessageSink;

// A program's own entry: its arguments as UTF-8 texts and the sink for every message.
using ProgramEntry = int (*)(int argc, const char* const* argv, MessageSink& sink);

// The body of every program's main: the console guard first, so that a window started from
// Explorer waits after every message; the arguments as UTF-8; the program's entry; and an
// exception escaping it as one "Error: ..." line with `failure_status`.
int run_program_main(int argc, char** argv, ProgramEntry entry, int failure_status = 1);

}  // namespace walsmith
