// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/check/check_report.h"

#include <gtest/gtest.h>

#include <set>

using namespace walsmith;

namespace {

const std::vector<Finding> kFindings = {
    {FindingCode::tga_refused, "g/textures/a/b.tga", 0, "the converter refuses it: Error: x"},
    {FindingCode::ini_ignored_line, "g/textures/a/textureinfo.ini", 7,
     "\"Flags = 8\" is ignored: \\ too"},
    {FindingCode::tga_without_wal, "g/textures/a/c.tga", 0, "has no WAL"},
};

}  // namespace

TEST(CheckReport, TextIsOneLinePerFindingThenTheCounts) {
    EXPECT_EQ(render_findings_text(kFindings),
              "g/textures/a/b.tga: error: the converter refuses it: Error: x [tga-refused]\n"
              "g/textures/a/textureinfo.ini:7: error: \"Flags = 8\" is ignored: \\ too "
              "[ini-ignored-line]\n"
              "g/textures/a/c.tga: warning: has no WAL [tga-without-wal]\n"
              "2 errors, 1 warning\n");
    EXPECT_EQ(render_findings_text({}), "0 errors, 0 warnings\n");
    // Leaves just the last finding, a warning, so the singular "1 warning" stands beside the
    // plural "0 errors".
    EXPECT_EQ(render_findings_text(std::span(kFindings).subspan(2)),
              "g/textures/a/c.tga: "
              "warning: has no WAL [tga-without-wal]\n0 errors, 1 warning\n");
}

TEST(CheckReport, JsonHoldsTheSameFindingsInOrder) {
    // The game's name holds quotes to show that it is escaped like the messages.
    EXPECT_EQ(render_findings_json("g \"1\"", kFindings),
              "{\n"
              "  \"game\": \"g \\\"1\\\"\",\n"
              "  \"findings\": [\n"
              "    {\"code\": \"tga-refused\", \"level\": \"error\", \"path\": "
              "\"g/textures/a/b.tga\", \"message\": \"the converter refuses it: Error: x\"},\n"
              "    {\"code\": \"ini-ignored-line\", \"level\": \"error\", \"path\": "
              "\"g/textures/a/textureinfo.ini\", \"line\": 7, \"message\": \"\\\"Flags = 8\\\" "
              "is ignored: \\\\ too\"},\n"
              "    {\"code\": \"tga-without-wal\", \"level\": \"warning\", \"path\": "
              "\"g/textures/a/c.tga\", \"message\": \"has no WAL\"}\n"
              "  ],\n"
              "  \"errors\": 2,\n"
              "  \"warnings\": 1\n"
              "}\n");
    // An empty list stays "[]" on one line, and the counts are still written.
    EXPECT_EQ(
        render_findings_json("g", {}),
        "{\n  \"game\": \"g\",\n  \"findings\": [],\n  \"errors\": 0,\n  \"warnings\": 0\n}\n");
}

TEST(CheckReport, EveryCodeIsKebabCaseAndUnique) {
    std::set<std::string> names;
    for (const FindingKind& kind : finding_kinds()) {
        const std::string name = kind.name;
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string::npos)
            << name;
    }
}
