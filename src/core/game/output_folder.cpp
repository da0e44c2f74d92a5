// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/game/output_folder.h"

#include <algorithm>

#include "common/message_sink.h"
#include "common/text_format.h"

namespace walsmith {

namespace fs = std::filesystem;

namespace {

// Drops the empty last element that a trailing separator leaves.
fs::path without_trailing_separator(const fs::path& path) {
    // A root such as "/" has no file name either, but its separator is part of it and stays.
    return path.has_filename() || path == path.root_path() ? path : path.parent_path();
}

}  // namespace

bool path_inside(const fs::path& inner, const fs::path& outer) {
    const fs::path a = without_trailing_separator(inner);
    const fs::path b = without_trailing_separator(outer);
    // Compares whole path elements, not text, so "/games/main2" is not inside "/games/main". Inner
    // lies inside when outer runs out first, which includes equal paths.
    const auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

bool output_outside_game(const std::string& output, const std::string& rootpath,
                         MessageSink& sink) {
    // The game folder exists (it was found); the output folder may not exist yet.
    std::error_code error;
    const fs::path game = fs::canonical(rootpath, error);
    fs::path target;
    if (!error) {
        // Needed before weakly_canonical, which may leave a relative path relative when its first
        // element does not exist; that would never match the absolute game path.
        target = fs::absolute(output, error);
    }
    if (!error) {
        // Resolves links in the part that exists and appends the rest normalized, so an output
        // folder reached through a link into the game is still found.
        target = fs::weakly_canonical(target, error);
    }
    // Any failure above refuses the folder, since an unresolved path cannot be compared.
    if (error) {
        sink.err(format_text("Error: cannot resolve output folder %s: %s\n", output.c_str(),
                             error.message().c_str()));
        return false;
    }
    if (path_inside(target, game)) {
        sink.err(format_text(
            "Error: output folder %s is inside the game folder %s; choose another with -o DIR.\n",
            output.c_str(), rootpath.c_str()));
        return false;
    }
    return true;
}

bool create_output_folder(const std::string& output, MessageSink& sink) {
    std::error_code error;
    fs::create_directories(output, error);
    // Success from create_directories is not taken as proof: the path is checked to be a folder,
    // and anything else becomes an error for the shared report below.
    if (!error && !fs::is_directory(output, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        sink.err(format_text("Error: cannot create output folder %s: %s\n", output.c_str(),
                             error.message().c_str()));
        return false;
    }
    return true;
}

}  // namespace walsmith
