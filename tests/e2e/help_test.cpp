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
