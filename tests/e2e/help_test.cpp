#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/run_tool.h"

TEST(Help, PrintsUsageOutsideAGameFolder) {
    TempFolder folder;
    const ToolResult result = run_tool(folder.path(), {"-h"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Usage: "), std::string::npos);
}
