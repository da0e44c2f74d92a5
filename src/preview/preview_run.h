// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "preview/preview_options.h"

namespace walsmith {

class MessageSink;

// Writes the preview of `rootpath`'s textures tree and gives the exit status: 0 when
// the page and every picture were written, 1 otherwise.
int run_preview(const PreviewOptions& options, const std::string& rootpath, bool progress,
                MessageSink& sink);

// The whole program behind main: options, game folder, checks, run.
int preview_main(int argc, const char* const* argv, bool progress, MessageSink& sink);

}  // namespace walsmith
