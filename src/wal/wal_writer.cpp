// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstring>

#include "common/atomic_file.h"
#include "common/input_file.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "wal/wal_texture.h"

namespace walsmith {

namespace {

// The whole file in one buffer, so that it goes out in one write; nothing when the memory
// cannot be had, and the parts are then written one by one.
std::vector<uint8_t> file_image(const std::array<uint8_t, kWalHeaderSize>& header,
                                const MipChain& levels) {
    uint64_t size = header.size();
    for (const auto& level : levels) {
        size += level.size();
    }
    std::vector<uint8_t> image;
    if (!try_resize(image, size)) {
        return {};
    }
    uint8_t* at = image.data();
    std::memcpy(at, header.data(), header.size());
    at += header.size();
    for (const auto& level : levels) {
        if (!level.empty()) {
            std::memcpy(at, level.data(), level.size());
            at += level.size();
        }
    }
    return image;
}

}  // namespace

bool write_wal(const std::string& wal_path, const WalHeader& header, const MipChain& levels,
               MessageSink& sink) {
    int error_number = 0;
    auto file = AtomicFile::create(wal_path, error_number);
    if (!file) {
        sink.err(errno_report("open WAL", wal_path, error_number));
        return false;
    }
    const auto header_bytes = serialize_wal_header(header);
    const std::vector<uint8_t> image = file_image(header_bytes, levels);
    if (!image.empty()) {
        file->write(image.data(), image.size());
    } else {
        file->write(header_bytes.data(), header_bytes.size());
        for (const auto& level : levels) {
            file->write(level.data(), level.size());
        }
    }
    if (!file->commit(error_number)) {
        sink.err(errno_report("write WAL", wal_path, error_number));
        return false;
    }
    return true;
}

}  // namespace walsmith
