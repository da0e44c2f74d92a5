#include "wal/texture_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/run_options.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"
#include "tga/tga_validate.h"

namespace {

std::string replace_extension(std::string path, const std::string& extension) {
    const auto dot = path.rfind('.');
    if (dot != std::string::npos) {
        path.erase(dot);
    }
    return path + extension;
}

void handle_tga(const std::string& path, TextureWalk& walk) {
    ConversionRun& run = walk.run;
    const RunOptions& options = run.options;
    const std::string wal = wal_path(path);
    if (options.skipoverwrite && path_exists(wal)) {
        run.sink.err(format_text("Skipping %s (WAL exists: %s)\n", path.c_str(), wal.c_str()));
        ++walk.counters.skipped_existing;
        return;
    }
    if (options.deleted_mode != 0) {
        if (options.deleted_mode & kDeleteWal) {
            delete_sidecar(path, ".wal", "WAL", run.sink);
        }
        if (options.deleted_mode & kDeleteWalJson) {
            delete_sidecar(path, ".wal_json", "waljson", run.sink);
        }
        return;
    }
    if (validate_tga(path, run.sink) && convert_texture(path, wal, run)) {
        ++walk.counters.converted;
    } else {
        ++walk.counters.failed;
    }
}

}  // namespace

std::string wal_path(const std::string& tga_path) {
    return replace_extension(tga_path, ".wal");
}

void convert_tree(const std::string& folder, TextureWalk& walk) {
    const TrailStep step(walk.trail, folder);
    const auto names = step.entered() ? list_folder(folder) : std::nullopt;
    if (!names) {
        return;
    }
    for (const std::string& name : *names) {
        const std::string path = folder + "/" + name;
        const auto status = file_status(path);
        if (!status) {
            continue;
        }
        if (status->is_folder) {
            convert_tree(path, walk);
        } else if (has_tga_extension(name)) {
            handle_tga(path, walk);
        }
    }
}

void delete_sidecar(const std::string& tga_path, const std::string& extension, const char* label,
                    MessageSink& sink) {
    std::string target = tga_path;
    std::replace(target.begin(), target.end(), '\\', '/');
    target = replace_extension(target, extension);
    errno = 0;
    if (remove_file(target)) {
        sink.out(format_text("Deleted %s %s\n", label, target.c_str()));
    } else if (errno != ENOENT) {
        sink.err(format_text("Failed to delete %s: %s (%s)\n", label, target.c_str(),
                             system_error_text(errno).c_str()));
    }
}
