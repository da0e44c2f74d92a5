// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/check/check_run.h"

#include "common/message_sink.h"
#include "core/game/game_folder.h"
#include "runs/check/check_report.h"
#include "runs/check/texture_survey.h"

namespace walsmith {

// Surveys the textures tree, filters the findings and prints the report in one piece. The exit
// status is counted from the filtered list, the same one that is printed, so the two agree on
// whether there are errors.
int run_check(const CheckRunSettings& run, const std::string& rootpath, MessageSink& sink) {
    const CheckSettings settings{is_quake2_folder(rootpath), run.png, run.indexed};
    const std::vector<Finding> findings = reported_findings(
        survey_findings(survey_textures(rootpath + "/textures", run.png), settings), run.filter);
    sink.out(run.json ? render_findings_json(rootpath, findings) : render_findings_text(findings));
    return count_findings(findings).errors > 0 ? kCheckErrors : kCheckClean;
}

}  // namespace walsmith
