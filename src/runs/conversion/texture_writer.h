// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "common/write_failures.h"
#include "core/conversion/conversion_plan.h"
#include "core/mips/mip_chain.h"
#include "core/texture/texture_info.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

class MessageSink;

// The files a conversion writes, each through a temporary file beside it that replaces it
// only when complete, and never outside the game folder.

// Each file that is not written is noted in `failures`, for the line that ends the run.

// Carries out a texture's plan: prints what deciding printed, writes the sidecar (refusing,
// with its message, one that would land outside the game folder whose real path is
// `real_game`, and going on), refuses a WAL that would land outside it, writes the WAL, and
// prints what follows a written WAL. True when the WAL was written.
bool carry_out_plan(const ConversionPlan& plan, const std::string& real_game, MessageSink& sink,
                    WriteFailures& failures);

// Writes header and levels to `wal_path`. On failure prints the error-number report ("open
// WAL" or "write WAL") and gives false; no partial file remains.
bool write_wal(const std::string& wal_path, const WalHeader& header, const MipChain& levels,
               MessageSink& sink, WriteFailures& failures);

// Writes the sidecar's `text` to `path` as a text file (its line ends are the platform's);
// prints a warning when it cannot be written, never fails the caller.
void write_sidecar(const std::string& path, const std::string& text, MessageSink& sink,
                   WriteFailures& failures);

// The same for the sidecar of the source at `source_path` that gives it `info`.
void write_wal_json(const std::string& source_path, const TextureInfo& info, MessageSink& sink,
                    WriteFailures& failures);

// Refuses, with its message, a file that would land outside the game folder whose real path
// is `real_game`. True when it lands inside.
bool refuse_outside_game(const std::string& path, const std::string& real_game, MessageSink& sink,
                         WriteFailures& failures);

}  // namespace walsmith
