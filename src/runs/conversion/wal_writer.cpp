// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/conversion/wal_writer.h"
#include "common/atomic_file.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/mips/mip_chain.h"
#include "formats/wal/wal_header.h"

namespace walsmith {

bool write_wal(const std::string& wal_path, const WalHeader& header, const MipChain& levels,
               MessageSink& sink) {
    int error_number = 0;
    auto file = AtomicFile::create(wal_path, error_number);
    if (!file) {
        sink.err(errno_report("open WAL", wal_path, error_number));
        return false;
    }
    // The writer's buffer gathers the parts, so they go out in few writes without a copy of
    // the whole file in memory.
    const auto header_bytes = serialize_wal_header(header);
    file->write(header_bytes.data(), header_bytes.size());
    for (const auto& level : levels) {
        file->write(level.data(), level.size());
    }
    if (!file->commit(error_number)) {
        sink.err(errno_report("write WAL", wal_path, error_number));
        return false;
    }
    return true;
}

}  // namespace walsmith
