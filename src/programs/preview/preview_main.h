// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace walsmith {

class MessageSink;

// The whole program behind main: options, game folder, checks, run. `progress` asks for a
// line on standard error as each texture is done.
int preview_main(int argc, const char* const* argv, bool progress, MessageSink& sink);

}  // namespace walsmith
