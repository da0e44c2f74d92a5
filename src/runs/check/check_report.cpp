// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/check/check_report.h"

#include "common/json_text.h"
#include "common/text_format.h"

namespace walsmith {

namespace {

// Renders one list of findings either as text lines or as a JSON document. Both take the name and
// level of a finding from its code's kind and close with the same counts, and in the text these
// pass through a helper that adds the plural s to any count but 1, as in "0 errors, 1 warning".
std::string counted(int count, const char* noun) {
    return format_text("%d %s%s", count, noun, count == 1 ? "" : "s");
}

}  // namespace

std::string render_findings_text(std::span<const Finding> findings) {
    std::string text;
    for (const Finding& finding : findings) {
        const FindingKind& kind = finding_kind(finding.code);
        text += finding.path;
        if (finding.line > 0) {
            text += format_text(":%u", finding.line);
        }
        // The finding's text is joined on, not used as a format, so a percent sign in it prints as
        // it is.
        text +=
            format_text(": %s: ", level_name(kind.level)) + finding.text + " [" + kind.name + "]\n";
    }
    const FindingCounts counts = count_findings(findings);
    return text + counted(counts.errors, "error") + ", " + counted(counts.warnings, "warning") +
           "\n";
}

std::string render_findings_json(const std::string& game_folder,
                                 std::span<const Finding> findings) {
    std::string json = "{\n  \"game\": " + json_string(game_folder) + ",\n  \"findings\": [";
    // Written before each finding; it gains its comma only after the first, so no comma trails the
    // last one.
    const char* separator = "\n";
    for (const Finding& finding : findings) {
        const FindingKind& kind = finding_kind(finding.code);
        json += separator;
        json += format_text("    {\"code\": \"%s\", \"level\": \"%s\", \"path\": ", kind.name,
                            level_name(kind.level)) +
                json_string(finding.path);
        if (finding.line > 0) {
            json += format_text(", \"line\": %u", finding.line);
        }
        json += ", \"message\": " + json_string(finding.text) + "}";
        separator = ",\n";
    }
    const FindingCounts counts = count_findings(findings);
    // An empty list closes on the same line as "[]".
    json += findings.empty() ? "]" : "\n  ]";
    return json + format_text(",\n  \"errors\": %d,\n  \"warnings\": %d\n}\n", counts.errors,
                              counts.warnings);
}

}  // namespace walsmith
