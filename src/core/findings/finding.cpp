// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/findings/finding.h"

namespace walsmith {

namespace {

using enum FindingCode;
constexpr FindingLevel kError = FindingLevel::error;
constexpr FindingLevel kWarning = FindingLevel::warning;

// Each row sits at the position of its code's value, because finding_kind uses that value as the
// index. A new code needs its row at the same place here as in the enum. The last field may be
// left out and is then false, so opaque_index_255 alone is marked as needing a palette.
constexpr FindingKind kKinds[] = {
    {name_too_long, "name-too-long", kError},
    {name_collision, "name-collision", kError},
    {name_characters, "name-characters", kWarning},
    {texture_at_top, "texture-at-top", kWarning},
    {tga_refused, "tga-refused", kError},
    {png_refused, "png-refused", kError},
    {png_beside_tga, "png-beside-tga", kWarning},
    {alpha_mostly_transparent, "alpha-mostly-transparent", kWarning},
    {opaque_index_255, "opaque-index-255", kWarning, true},
    {tga_without_wal, "tga-without-wal", kWarning},
    {wal_without_tga, "wal-without-tga", kWarning},
    {wal_stale, "wal-stale", kWarning},
    {wal_unreadable, "wal-unreadable", kError},
    {wal_short, "wal-short", kError},
    {wal_dimensions, "wal-dimensions", kError},
    {wal_mip_order, "wal-mip-order", kError},
    {wal_size, "wal-size", kError},
    {wal_name_unterminated, "wal-name-unterminated", kError},
    {wal_name_mismatch, "wal-name-mismatch", kWarning},
    {wal_not_multiple_of_8, "wal-not-multiple-of-8", kWarning},
    {image_smaller, "image-smaller", kWarning},
    {image_aspect, "image-aspect", kWarning},
    {animation_missing, "animation-missing", kError},
    {animation_name_too_long, "animation-name-too-long", kError},
    {animation_sizes, "animation-sizes", kError},
    {animation_open, "animation-open", kWarning},
    {q2_flags, "q2-flags", kWarning},
    {ini_unreadable, "ini-unreadable", kError},
    {ini_missing_tga, "ini-missing-tga", kError},
    {ini_duplicate, "ini-duplicate", kWarning},
    {ini_ignored_line, "ini-ignored-line", kError},
    {ini_unknown_line, "ini-unknown-line", kWarning},
    {ini_number, "ini-number", kError},
};

// Compares each row's code with its own index. If the rows of tga_refused (4) and png_refused (5)
// changed places, index 4 would hold code 5 and the result would be false.
constexpr bool kinds_in_code_order() {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (static_cast<size_t>(kKinds[i].code) != i) {
            return false;
        }
    }
    return true;
}
// The order check alone would pass a table whose last rows are absent, so the number of rows is
// tied to the last code too. It is counted from ini_number: when another code becomes the last,
// name that one here.
static_assert(kinds_in_code_order() && std::size(kKinds) == static_cast<size_t>(ini_number) + 1);

}  // namespace

std::span<const FindingKind> finding_kinds() {
    return kKinds;
}

// There is no range check: `code` has to be one of the enumerators. The reference points into the
// constant table and stays valid for the whole run.
const FindingKind& finding_kind(FindingCode code) {
    return kKinds[static_cast<size_t>(code)];
}

const char* level_name(FindingLevel level) {
    return level == FindingLevel::error ? "error" : "warning";
}

// The match is exact, case included: "wal-size" is found, "WAL-size" is not.
std::optional<FindingCode> finding_code_named(std::string_view name) {
    for (const FindingKind& kind : kKinds) {
        if (name == kind.name) {
            return kind.code;
        }
    }
    return std::nullopt;
}

// A code in both `only` and `skip` is not reported, since the three conditions must all hold.
bool is_reported(const Finding& finding, const FindingFilter& filter) {
    return (filter.only.empty() || filter.only.count(finding.code) != 0) &&
           filter.skip.count(finding.code) == 0 &&
           (!filter.errors_only || finding_kind(finding.code).level == FindingLevel::error);
}

// Works on its own copy, or on a vector moved in, and keeps the remaining findings in their order.
std::vector<Finding> reported_findings(std::vector<Finding> findings, const FindingFilter& filter) {
    std::erase_if(findings, [&](const Finding& finding) { return !is_reported(finding, filter); });
    return findings;
}

// Counts what it is given without a filter. For totals that agree with a filtered report, pass the
// result of reported_findings.
FindingCounts count_findings(std::span<const Finding> findings) {
    FindingCounts counts;
    for (const Finding& finding : findings) {
        if (finding_kind(finding.code).level == FindingLevel::error) {
            ++counts.errors;
        } else {
            ++counts.warnings;
        }
    }
    return counts;
}

}  // namespace walsmith
