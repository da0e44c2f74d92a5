// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/platform_expectations.h"
#include "support/run_tool.h"

using namespace walsmith;

TEST(Help, PrintsUsageOutsideAGameFolder) {
    TempFolder folder;
    const ToolResult result = run_tool(folder.path(), {"-h"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The invocation name is printed as the system handed it over.
    EXPECT_TRUE(result.out.starts_with("Usage: " + program_name() +
                                       " [options] [directory]\nIf no directory is given"))
        << result.out;
}

TEST(Help, UnknownOptionPointsAtTheHelp) {
    TempFolder folder;
    const ToolResult result = run_tool(folder.path(), {"-nosuch"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Unknown option: -nosuch\nSee " + program_name() +
                              " -h or --help for usage information.\n");
}

// The programs beside the converter name their version, as they ship, and exit; the
// converter's own command line stays as it was, without one.
TEST(Help, TheCompanionProgramsPrintTheirVersion) {
    TempFolder folder;
    for (const std::string name : {"walsmith-preview", "walsmith-export", "walsmith-check"}) {
        SCOPED_TRACE(name);
        if (program_binary(name).empty()) {
            continue;  // not built for the platform under test
        }
        const ToolResult result = run_named_tool(name, folder.path(), {"--version", "-nosuch"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, name + " " WALSMITH_VERSION "\n");
        EXPECT_EQ(result.err, "");
    }
    const ToolResult converter = run_tool(folder.path(), {"--version"});
    EXPECT_EQ(converter.status, 1);
    EXPECT_EQ(converter.out, "");
    EXPECT_EQ(converter.err, "Unknown option: --version\nSee " + program_name() +
                                 " -h or --help for usage information.\n");
}
