// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace walsmith {

class MessageSink;

// The whole run: options, game folder, combination checks and the chosen mode.
// Gives the process exit status.
int walsmith_main(int argc, const char* const* argv, MessageSink& sink);

}  // namespace walsmith
