// SPDX-License-Identifier: GPL-2.0-or-later
#include "maintenance/repair_output.h"

#include "common/atomic_file.h"
#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

bool write_repaired_tga(const std::string& destination, const TgaHeader& header,
                        const std::vector<uint8_t>& pixels, std::optional<unsigned> mode,
                        std::optional<FileOwner> owner, MessageSink& sink) {
    int error_number = 0;
    auto file = AtomicFile::create(destination, error_number);
    if (!file) {
        sink.err(errno_report("open output", destination, error_number));
        return false;
    }
    // Both are optional: where the source's mode or owner could not be found out, the new file is
    // left with what it was created with.
    if (mode) {
        file->keep_mode(*mode);
    }
    if (owner) {
        file->keep_owner(*owner);
    }
    const auto head = serialize_tga_header(header);
    // The header must go first, as the pixels follow it directly in the file. No result is taken
    // from the two writes; the one tested is that of the commit, which also supplies the error
    // number for the message.
    file->write(head.data(), head.size());
    file->write(pixels.data(), pixels.size());
    if (!file->commit(error_number)) {
        sink.err(errno_report("write output", destination, error_number));
        return false;
    }
    return true;
}

}  // namespace walsmith
