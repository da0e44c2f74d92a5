// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "runs/preview/preview_run.h"

namespace walsmith {

class MessageSink;

// The preview's watch (-watch): the page is written as usual, with a script that loads
// kWatchScriptName beside it every half second; then, until Ctrl+C (see StopRequests), each
// settled change of a texture's source or WAL previews that texture again and rewrites its
// row in the page and in the script, so that an open page shows it by itself. A texture come
// or gone previews the whole tree again, and the open page loads itself again. Exit status 0
// once stopped; a preview that ends before it watches gives its own.
int run_preview_watch(const PreviewRunSettings& settings, const std::string& rootpath,
                      MessageSink& sink);

}  // namespace walsmith
