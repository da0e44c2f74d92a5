// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/texture/texture_info.h"

#include "common/atomic_file.h"
#include "common/json_text.h"
#include "common/message_sink.h"
#include "common/text_format.h"
#include "core/texture/texture_name.h"

namespace walsmith {

namespace {
constexpr std::string_view kSidecarExtension = ".wal_json";
}  // namespace

std::string wal_json_path(const std::string& tga_path) {
    const auto dot = tga_path.rfind('.');
    std::string path = dot == std::string::npos ? tga_path : tga_path.substr(0, dot);
    path += kSidecarExtension;
    return path;
}

// The next frame as the header stores it, under the key the map compilers read.
std::string wal_json_text(const TextureInfo& info) {
    std::string text = format_text("{\n  \"flags\": %u,\n  \"contents\": %u,\n  \"value\": %u",
                                   info.flags, info.contents, info.value);
    if (!info.animation.empty()) {
        text += ",\n  \"animation\": " + json_string(stored_texture_name(info.animation));
    }
    return text + "\n}\n";
}

void write_wal_json(const std::string& tga_path, const TextureInfo& info, MessageSink& sink) {
    const std::string path = wal_json_path(tga_path);
    int error_number = 0;
    // A text file: its line ends are the platform's.
    auto file = AtomicFile::create(path, error_number, WriteMode::text);
    if (file) {
        file->write(wal_json_text(info));
        if (file->commit(error_number)) {
            return;
        }
    }
    sink.err(format_text("Warning: could not write wal_json %s\n", path.c_str()));
}

}  // namespace walsmith
