// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/repair/repair_output.h"

#include "common/atomic_file.h"
#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// Where a write failed: making the temporary, or completing it.
struct TgaWriteFault {
    // True when AtomicFile::create failed, false when commit did; write_repaired_tga picks its
    // wording by it.
    bool opening = false;
    int error_number = 0;
};

// An empty result means success. Both public functions go through here, so they differ only in how
// they report a fault.
std::optional<TgaWriteFault> write_tga(const std::string& destination, const TgaHeader& header,
                                       const std::vector<uint8_t>& pixels,
                                       std::optional<unsigned> mode,
                                       std::optional<FileOwner> owner) {
    int error_number = 0;
    auto file = AtomicFile::create(destination, error_number);
    if (!file) {
        return TgaWriteFault{true, error_number};
    }
    // Mode and owner are handed over before commit, so that they are in place when the new file
    // replaces the destination. An empty optional skips its call.
    if (mode) {
        file->keep_mode(*mode);
    }
    if (owner) {
        file->keep_owner(*owner);
    }
    const auto head = serialize_tga_header(header);
    // The pixels follow the header bytes directly, so the header must declare no ID field and no
    // colour map; otherwise a reader would take the first pixels for them.
    file->write(head.data(), head.size());
    file->write(pixels.data(), pixels.size());
    if (!file->commit(error_number)) {
        return TgaWriteFault{false, error_number};
    }
    return std::nullopt;
}

}  // namespace

bool write_repaired_tga(const std::string& destination, const TgaHeader& header,
                        const std::vector<uint8_t>& pixels, std::optional<unsigned> mode,
                        std::optional<FileOwner> owner, MessageSink& sink) {
    const auto fault = write_tga(destination, header, pixels, mode, owner);
    if (fault) {
        sink.err(errno_report(fault->opening ? "open output" : "write output", destination,
                              fault->error_number));
    }
    return !fault;
}

std::optional<int> write_tga_file(const std::string& destination, const TgaHeader& header,
                                  const std::vector<uint8_t>& pixels, std::optional<unsigned> mode,
                                  std::optional<FileOwner> owner) {
    const auto fault = write_tga(destination, header, pixels, mode, owner);
    // Success is told by the optional being empty, not by a number of zero. The explicit
    // std::optional<int> gives the conditional a type that std::nullopt converts to.
    return fault ? std::optional<int>(fault->error_number) : std::nullopt;
}

}  // namespace walsmith
