// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>
#include <string>

#include "core/findings/finding.h"

namespace walsmith {

// The findings as the checker prints them: one line each, "path[:line]: level: text [code]",
// then the count line ("2 errors, 1 warning").
std::string render_findings_text(std::span<const Finding> findings);

// The same as one JSON document: the game folder, the findings in order (each with code,
// level, path, line when it has one, and message) and the counts.
std::string render_findings_json(const std::string& game_folder, std::span<const Finding> findings);

}  // namespace walsmith
