// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace walsmith {

class MessageSink;

// The list of the files a preview run wrote into its output folder, kept there, so that the
// next run into the same folder removes what it no longer writes (the pictures of a texture
// removed since) and nothing else: not a file the user put there, nothing outside the folder.

inline constexpr std::string_view kManifestName = "walsmith-preview-files.txt";

// A name the list may hold: a path below the output folder, its parts separated by "/", each
// a plain name (not empty, "." or "..", no backslash, drive or control character), so that no
// list, however edited, leads a removal out of the folder.
bool is_plain_file_name(std::string_view name);
bool is_listed_path(std::string_view path);

// The list's text: a comment line, then one name a line.
std::string render_manifest(const std::vector<std::string>& files);

// The paths of a list's text that pass is_listed_path; comment and blank lines, and any other
// line, are passed over. Line ends may be "\n" or "\r\n".
std::vector<std::string> parse_manifest(std::string_view text);

// The list an earlier run left in `folder`, or nothing.
std::vector<std::string> read_manifest(const std::string& folder);

// Writes the list into `folder` whole or not at all; false with the reason in `error_number`.
bool write_manifest(const std::string& folder, const std::vector<std::string>& files,
                    int& error_number);

// Removes from `folder` each file of `earlier` that is not in `written` (a folder of that name
// is left alone), and the folders below `folder` that this leaves empty, with a warning for
// each file that cannot be removed. Gives those, to be listed again.
std::vector<std::string> remove_stale_files(const std::string& folder,
                                            const std::vector<std::string>& earlier,
                                            const std::vector<std::string>& written,
                                            MessageSink& sink);

}  // namespace walsmith
