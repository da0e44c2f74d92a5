/*
 * Hands out a file's bytes from a 64 KiB block that is refilled once every byte in it has been
 * taken.
 */
#include "common/block_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBlockSize = size_t{64} << 10;

}  // namespace

size_t BlockReader::read(void* destination, size_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < count) {
        if (next_ == filled_ && !refill()) {
            break;
        }
        const size_t part = std::min(count - done, filled_ - next_);
        std::memcpy(out + done, block_.data() + next_, part);
        next_ += part;
        done += part;
    }
    return done;
}

bool BlockReader::refill() {
    if (block_.empty()) {
        block_.resize(kBlockSize);
    }
    next_ = 0;
    filled_ = file_.read(block_.data(), block_.size());
    return filled_ > 0;
}

bool BlockReader::release() {
    // The file stands at the block's end: with 65536 bytes read and 100 handed out, it seeks back
    // 65436.
    const uint64_t unread = filled_ - next_;
    next_ = filled_ = 0;
    return unread == 0 || file_.seek(file_.position() - unread);
}
