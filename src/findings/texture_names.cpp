// SPDX-License-Identifier: GPL-2.0-or-later
#include "findings/texture_names.h"

#include <algorithm>

#include "common/text_format.h"
#include "wal/wal_texture.h"

namespace walsmith {

namespace {

// Judges texture names in two ways. check_texture_name looks at one name by itself, for length,
// characters and a missing subfolder, while NameBook remembers the stored names entered so far and
// reports a later texture that clashes with one of them. The book keeps state between calls, so
// the order of entry decides which texture counts as the earlier one.
bool allowed_in_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/';
}

// Used for the book's keys only; the names shown in findings keep their own letter case.
std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
    return text;
}

}  // namespace

void check_texture_name(const std::string& name, const std::string& relative_path,
                        const std::string& path, std::vector<Finding>& findings) {
    // The cut name is shorter only if something was lost: 35 characters are stored as 31 and
    // reported, while exactly 31 pass. The three tests are independent, so one texture may get
    // several findings.
    if (const std::string stored = stored_texture_name(name); stored.size() < name.size()) {
        findings.push_back(
            {FindingCode::name_too_long, path, 0,
             format_text("name \"%s\" has %d characters, more than the %d a map can name; "
                         "it is stored as \"%s\"",
                         name.c_str(), static_cast<int>(name.size()),
                         static_cast<int>(stored.size()), stored.c_str())});
    }
    // Capital letters, dots and spaces all fail here, so "e1/Wall" is reported.
    if (!std::all_of(name.begin(), name.end(), allowed_in_name)) {
        findings.push_back({FindingCode::name_characters, path, 0,
                            format_text("name \"%s\" holds characters other than a-z, 0-9, "
                                        "\"_\", \"-\" and \"/\"",
                                        name.c_str())});
    }
    if (relative_path.find('/') == std::string::npos) {
        findings.push_back({FindingCode::texture_at_top, path, 0,
                            "lies directly in textures/: editors list only the textures "
                            "of its subfolders"});
    }
}

std::optional<Finding> NameBook::enter(const std::string& whole_name, const std::string& path) {
    // The cut comes before the folding, so two long names that differ only after the stored length
    // also collide.
    const std::string name = stored_texture_name(whole_name);
    // The first holder of a key stays in place, so a third texture with the same name is reported
    // against the first one, not the second.
    const auto [place, added] = by_folded_name_.try_emplace(folded(name), Holder{name, path});
    if (added) {
        return std::nullopt;
    }
    const Holder& earlier = place->second;
    // The keys match in either case; comparing the unfolded names tells an exact duplicate from
    // "e1/Wall" against "e1/wall".
    if (earlier.name == name) {
        return Finding{FindingCode::name_collision, path, 0,
                       format_text("stored name \"%s\" is also that of %s: the two become one "
                                   "texture",
                                   name.c_str(), earlier.path.c_str())};
    }
    return Finding{FindingCode::name_collision, path, 0,
                   format_text("stored name \"%s\" differs from \"%s\" of %s only in letter "
                               "case: the two become one texture on Windows",
                               name.c_str(), earlier.name.c_str(), earlier.path.c_str())};
}

}  // namespace walsmith
