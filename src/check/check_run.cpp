// SPDX-License-Identifier: GPL-2.0-or-later
#include "check/check_run.h"

#include "check/check_options.h"
#include "check/check_report.h"
#include "common/message_sink.h"
#include "core/findings/texture_survey.h"
#include "core/game/game_folder.h"

namespace walsmith {

// Carries a check from arguments to exit status: options, game folder, survey of the textures
// tree, findings, report. Help, a bad argument or an unsettled folder returns before anything is
// surveyed.
int check_main(int argc, const char* const* argv, MessageSink& sink) {
    CheckOptions options;
    if (auto status = parse_check_options(argc, argv, options, sink)) {
        return *status;
    }
    const auto rootpath = settle_rootpath(options.folder_argument, sink);
    if (!rootpath) {
        return kCheckCannotRun;
    }
    const CheckSettings settings{is_quake2_folder(*rootpath), options.png, options.indexed};
    const std::vector<Finding> findings = reported_findings(
        survey_findings(survey_textures(*rootpath + "/textures", options.png), settings),
        options.filter);
    sink.out(options.json ? render_findings_json(*rootpath, findings)
                          : render_findings_text(findings));
    // The status counts the same filtered list that was printed, so it agrees with the report;
    // warnings alone still give kCheckClean.
    return count_findings(findings).errors > 0 ? kCheckErrors : kCheckClean;
}

}  // namespace walsmith
