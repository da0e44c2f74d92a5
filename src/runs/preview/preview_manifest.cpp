// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/preview/preview_manifest.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "common/atomic_file.h"
#include "common/file_load.h"
#include "common/file_system.h"
#include "common/message_sink.h"
#include "common/platform.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// Keeps the list of files a run wrote and cleans up by it on the next run. render_manifest and
// parse_manifest turn the list into text and back, write_manifest and read_manifest store and load
// it, and remove_stale_files deletes what the earlier list names and the new one does not. Paths
// are checked by is_listed_path when parsed and again before a removal. The old list has to be
// read before write_manifest replaces it under the same name.
constexpr std::string_view kHeading =
    "# The files walsmith-preview wrote into this folder. Its next run here removes those it\n"
    "# does not write again, and no other file.\n";
// Far more than the names of any textures tree.
constexpr uint64_t kLargestManifest = uint64_t{64} << 20;

}  // namespace

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The cast keeps bytes above 0x7F, as in UTF-8 names, from being negative where char is signed
    // and so passing for control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F;
    });
}

bool is_listed_path(std::string_view path) {
    while (true) {
        const size_t slash = path.find('/');
        // On the last part `slash` is npos and substr takes all that remains. "a/b" passes; "/a",
        // "a//b" and "a/" each fail on an empty part.
        if (!is_plain_file_name(path.substr(0, slash))) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        path.remove_prefix(slash + 1);
    }
}

std::string render_manifest(const std::vector<std::string>& files) {
    std::string text(kHeading);
    for (const std::string& file : files) {
        text += file + "\n";
    }
    return text;
}

std::vector<std::string> parse_manifest(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.starts_with('#') && is_listed_path(line)) {
            names.emplace_back(line);
        }
    }
    return names;
}

std::vector<std::string> read_manifest(const std::string& folder) {
    int error_number = 0;
    const auto bytes =
        load_file(folder + "/" + std::string(kManifestName), kLargestManifest, error_number);
    // A list that cannot be loaded counts as an empty one, so nothing is removed on its account.
    if (!bytes) {
        return {};
    }
    return parse_manifest(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool write_manifest(const std::string& folder, const std::vector<std::string>& files,
                    int& error_number) {
    return write_whole_file(folder + "/" + std::string(kManifestName), render_manifest(files),
                            WriteMode::binary, error_number);
}

std::vector<std::string> remove_stale_files(const std::string& folder,
                                            const std::vector<std::string>& earlier,
                                            const std::vector<std::string>& written,
                                            MessageSink& sink) {
    const std::set<std::string> kept(written.begin(), written.end());
    std::vector<std::string> left;
    int error_number = 0;
    const std::string real_folder = real_path(folder, error_number).value_or("");
    for (const std::string& name : earlier) {
        if (kept.count(name) > 0 || name == kManifestName || !is_listed_path(name)) {
            continue;
        }
        const std::string path = folder + "/" + name;
        const auto status = file_status(path);
        // Nothing through a link that leads out of the folder.
        if (!status || status->is_folder || !lands_inside(path, real_folder)) {
            // Names skipped here are not returned in `left`; only a failed removal is.
            continue;
        }
        if (!remove_file(path)) {
            sink.err(format_text("Warning: could not remove %s of an earlier preview: %s\n",
                                 path.c_str(), system_error_text(errno).c_str()));
            left.push_back(name);
            continue;
        }
        // The folders it leaves empty, up to the output folder: only an empty one goes.
        for (size_t slash = name.rfind('/'); slash != std::string::npos && slash > 0;
             slash = name.rfind('/', slash - 1)) {
            std::error_code error;
            // remove() fails on a folder that still holds something, and that folder keeps its
            // parents from being empty, so the climb stops there. For "a/b/c.png" it tries "a/b",
            // then "a".
            if (!std::filesystem::remove(folder + "/" + name.substr(0, slash), error)) {
                break;
            }
        }
    }
    return left;
}

}  // namespace walsmith
