// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace walsmith {

class MessageSink;

// The whole check: options, game folder, the run. Gives the exit status.
int check_main(int argc, const char* const* argv, MessageSink& sink);

}  // namespace walsmith
