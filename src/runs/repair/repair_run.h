// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace walsmith {

class MessageSink;

// The repair run over the whole game folder. Gives the exit status.
int run_repair(const std::string& rootpath, MessageSink& sink);

}  // namespace walsmith
