// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace walsmith {

// What the checker says about a game folder: findings, each of a kind with a stable code and
// a level, about one file (and one line of it, for textureinfo.ini).

enum class FindingLevel {
    error,    // a map compiler, an editor or the engine trips on it, or the converter
              // silently does other than what was written
    warning,  // works, but is likely a mistake or breaks on another system
};

enum class FindingCode {
    name_too_long,
    name_collision,
    name_characters,
    texture_at_top,
    tga_refused,
    png_refused,
    png_beside_tga,
    alpha_mostly_transparent,
    opaque_index_255,
    tga_without_wal,
    wal_without_tga,
    wal_stale,
    wal_unreadable,
    wal_short,
    wal_dimensions,
    wal_mip_order,
    wal_size,
    wal_name_unterminated,
    wal_name_mismatch,
    wal_not_multiple_of_8,
    image_smaller,
    image_aspect,
    animation_missing,
    animation_name_too_long,
    animation_sizes,
    animation_open,
    q2_flags,
    ini_unreadable,
    ini_missing_tga,
    ini_duplicate,
    ini_ignored_line,
    ini_unknown_line,
    ini_number,
};

struct FindingKind {
    FindingCode code;
    const char* name;  // the stable code: short, kebab-case
    FindingLevel level;
    // Made by matching colours: only with a palette (CheckSettings::matcher).
    bool needs_palette = false;
};

// Every kind, in the order of FindingCode.
std::span<const FindingKind> finding_kinds();
const FindingKind& finding_kind(FindingCode code);

const char* level_name(FindingLevel level);  // "error" or "warning"

struct Finding {
    FindingCode code;
    std::string path;   // the file, as the walk names it
    uint32_t line = 0;  // the line of the file, counted from 1; 0 for the file as a whole
    std::string text;   // one line, without a line end
};

// The kind of the stable code `name`; nothing for a name no kind has.
std::optional<FindingCode> finding_code_named(std::string_view name);

// Which findings a report shows: of the codes in `only` (all when empty), none of those in
// `skip`, and errors alone when `errors_only`.
struct FindingFilter {
    std::set<FindingCode> only;
    std::set<FindingCode> skip;
    bool errors_only = false;
};
bool is_reported(const Finding& finding, const FindingFilter& filter);
std::vector<Finding> reported_findings(std::vector<Finding> findings, const FindingFilter& filter);

struct FindingCounts {
    int errors = 0;
    int warnings = 0;
};
FindingCounts count_findings(std::span<const Finding> findings);

}  // namespace walsmith
