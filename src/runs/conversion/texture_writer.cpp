// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/texture_writer.h"

#include "common/atomic_file.h"
#include "common/file_system.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/texture/sidecar.h"
#include "core/texture/texture_files.h"

namespace walsmith {

// Turns a finished plan into files and messages. The plan's own messages come first, even for a
// texture that is not converted, then the sidecar, then the WAL, and the closing messages only
// after the WAL is on disk. The sidecar never decides the result: it may be refused or fail while
// the WAL is still written, and it stays when the WAL fails afterwards.
bool carry_out_plan(const ConversionPlan& plan, const std::string& real_game, MessageSink& sink) {
    plan.messages.replay(sink);
    if (!plan.converts) {
        return false;
    }
    if (plan.sidecar) {
        if (lands_inside(plan.sidecar->path, real_game)) {
            write_sidecar(plan.sidecar->path, plan.sidecar->text, sink);
        } else {
            sink.err(outside_game_report(plan.sidecar->path, "written"));
        }
    }
    if (!lands_inside(plan.wal_path, real_game)) {
        sink.err(outside_game_report(plan.wal_path, "written"));
        return false;
    }
    if (!plan.levels || !write_wal(plan.wal_path, plan.header, *plan.levels, sink)) {
        return false;
    }
    plan.converted.replay(sink);
    return true;
}

bool write_wal(const std::string& wal_path, const WalHeader& header, const MipChain& levels,
               MessageSink& sink) {
    const auto header_bytes = serialize_wal_header(header);
    // The parts land in the file in the order listed, the header first and then levels 0 to 3.
    const auto fault =
        write_file(wal_path, {header_bytes, levels[0], levels[1], levels[2], levels[3]});
    if (fault) {
        // The step that failed picks the wording: a failed create is reported as opening, and any
        // other step as writing.
        sink.err(errno_report(fault->step == WriteStep::create ? "open WAL" : "write WAL", wal_path,
                              fault->error_number));
    }
    return !fault;
}

void write_sidecar(const std::string& path, const std::string& text, MessageSink& sink) {
    int error_number = 0;
    if (!write_whole_file(path, text, WriteMode::text, error_number)) {
        sink.err(format_text("Warning: could not write wal_json %s\n", path.c_str()));
    }
}

void write_wal_json(const std::string& source_path, const TextureInfo& info, MessageSink& sink) {
    write_sidecar(wal_json_path(source_path), wal_json_text(info), sink);
}

}  // namespace walsmith
