// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace walsmith {

class MessageSink;

// The whole program behind main: options, game folder, checks, run.
int export_main(int argc, const char* const* argv, MessageSink& sink);

}  // namespace walsmith
