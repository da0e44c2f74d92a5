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

// A name the list may hold: a file directly in the output folder, which is all the preview
// writes. Not empty, "." or "..", and no folder separator, drive or control character, so no
// list, however edited, leads a removal out of the folder.
bool is_plain_file_name(std::string_view name);

// The list's text: a comment line, then one name a line.
std::string render_manifest(const std::vector<std::string>& files);

// The names of a list's text that pass is_plain_file_name; comment and blank lines, and any
// other line, are passed over. Line ends may be "\n" or "\r\n".
std::vector<std::string> parse_manifest(std::string_view text);

// The list an earlier run left in `folder`, or nothing.
std::vector<std::string> read_manifest(const std::string& folder);

// Writes the list into `folder` whole or not at all; false with the reason in `error_number`.
bool write_manifest(const std::string& folder, const std::vector<std::string>& files,
                    int& error_number);

// Removes from `folder` each file of `earlier` that is not in `written` (a folder of that name
// is left alone), with a warning for each that cannot be removed. Gives those, to be listed
// again.
std::vector<std::string> remove_stale_files(const std::string& folder,
                                            const std::vector<std::string>& earlier,
                                            const std::vector<std::string>& written,
                                            MessageSink& sink);

}  // namespace walsmith
