// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/check/check_run.h"

#include <optional>

#include "common/message_sink.h"
#include "core/game/game_folder.h"
#include "core/palette/nearest_color.h"
#include "runs/check/check_report.h"
#include "runs/check/texture_survey.h"

namespace walsmith {

namespace {

// Whether the report would show a finding that needs the palette.
bool wants_palette(const FindingFilter& filter) {
    for (const FindingKind& kind : finding_kinds()) {
        if (kind.needs_palette && is_reported(Finding{kind.code, {}, 0, {}}, filter)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int run_check(const CheckRunSettings& run, const std::string& rootpath, MessageSink& sink) {
    Palette palette{};
    BufferSink palette_lines;  // the report alone goes to standard output
    const bool found = choose_palette(run.palette, rootpath, palette, palette_lines);
    if (!found && wants_palette(run.filter)) {
        sink.err(
            "Note: no palette found (give -q2palette or -kppalette, or check where a conversion "
            "finds colormap.pcx); the findings that match colours are left out\n");
    }
    // Made only for findings the report shows: they read every picture whole.
    std::optional<ColorMatcher> matcher;
    if (found && wants_palette(run.filter)) {
        matcher.emplace(palette);
    }
    const RunDitherPlans dither_plans(palette);
    const CheckSettings settings{
        is_quake2_folder(rootpath),    run.sources,  run.indexed, run.scale,
        matcher ? &*matcher : nullptr, &dither_plans};
    const std::vector<Finding> findings = reported_findings(
        survey_findings(survey_textures(rootpath + "/textures", run.sources), settings),
        run.filter);
    sink.out(run.json ? render_findings_json(rootpath, findings) : render_findings_text(findings));
    return count_findings(findings).errors > 0 ? kCheckErrors : kCheckClean;
}

}  // namespace walsmith
