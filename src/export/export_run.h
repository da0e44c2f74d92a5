// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "export/export_options.h"

namespace walsmith {

class MessageSink;

// Exports the textures of `rootpath` and gives the exit status: 0 when at least one texture
// was exported and every file was written, 1 otherwise.
int run_export(const ExportOptions& options, const std::string& rootpath, MessageSink& sink);

// The whole program behind main: options, game folder, checks, run.
int export_main(int argc, const char* const* argv, MessageSink& sink);

}  // namespace walsmith
