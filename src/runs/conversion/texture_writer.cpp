// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/texture_writer.h"

#include "common/atomic_file.h"
#include "common/file_system.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/texture/sidecar.h"
#include "core/texture/texture_files.h"

namespace walsmith {

// Carries a decided conversion out on disk: the plan's messages first, then the optional sidecar,
// then the WAL, and last the messages that hold only once the WAL exists. carry_out_plan checks
// each target against the game folder just before writing it; the write functions do not check, so
// a direct caller gets no such refusal. Failures go to the sink as text and into the shared
// failures record. A sidecar that is refused or cannot be written does not change the result,
// which depends on the WAL alone.
bool refuse_outside_game(const std::string& path, const std::string& real_game, MessageSink& sink,
                         WriteFailures& failures) {
    if (lands_inside(path, real_game)) {
        return true;
    }
    sink.err(outside_game_report(path, "written"));
    note_write_failure(failures, path, std::string("it resolves outside the game folder"));
    return false;
}

bool carry_out_plan(const ConversionPlan& plan, const std::string& real_game, MessageSink& sink,
                    WriteFailures& failures) {
    plan.messages.replay(sink);
    if (!plan.converts) {
        return false;
    }
    if (plan.sidecar && refuse_outside_game(plan.sidecar->path, real_game, sink, failures)) {
        write_sidecar(plan.sidecar->path, plan.sidecar->text, sink, failures);
    }
    if (!refuse_outside_game(plan.wal_path, real_game, sink, failures)) {
        return false;
    }
    // A plan without levels gives false here with no message, though its sidecar may already be
    // written.
    if (!plan.levels || !write_wal(plan.wal_path, plan.header, *plan.levels, sink, failures)) {
        return false;
    }
    plan.converted.replay(sink);
    return true;
}

bool write_wal(const std::string& wal_path, const WalHeader& header, const MipChain& levels,
               MessageSink& sink, WriteFailures& failures) {
    const auto header_bytes = serialize_wal_header(header);
    // The order of the parts is the order in the file: header, then levels 0 to 3.
    const auto fault =
        write_file(wal_path, {header_bytes, levels[0], levels[1], levels[2], levels[3]});
    if (fault) {
        // Any step after creation is reported as a write fault.
        sink.err(errno_report(fault->step == WriteStep::create ? "open WAL" : "write WAL", wal_path,
                              fault->error_number));
        note_write_failure(failures, wal_path, fault->error_number);
    }
    return !fault;
}

void write_sidecar(const std::string& path, const std::string& text, MessageSink& sink,
                   WriteFailures& failures) {
    int error_number = 0;
    if (!write_whole_file(path, text, WriteMode::text, error_number)) {
        sink.err(format_text("Warning: could not write wal_json %s\n", path.c_str()));
        note_write_failure(failures, path, error_number);
    }
}

void write_wal_json(const std::string& source_path, const TextureInfo& info, MessageSink& sink,
                    WriteFailures& failures) {
    write_sidecar(wal_json_path(source_path), wal_json_text(info), sink, failures);
}

}  // namespace walsmith
