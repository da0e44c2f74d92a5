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

// Every program names its version, as it ships, and exits; the converter's help and other
// texts stay as they were.
TEST(Help, EveryProgramPrintsItsVersion) {
    TempFolder folder;
    for (const std::string name :
         {"walsmith", "walsmith-preview", "walsmith-export", "walsmith-check"}) {
        SCOPED_TRACE(name);
        if (program_binary(name).empty()) {
            continue;  // not built for the platform under test
        }
        const ToolResult result = run_named_tool(name, folder.path(), {"--version", "-nosuch"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, name + " " WALSMITH_VERSION "\n");
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(run_tool(folder.path(), {"-h"}).out.find("--version"), std::string::npos);
}

// The companions share one form for an option they do not know and for one without its
// value, each ending the run with its own status for a command-line error, which its help
// lists with the others.
TEST(Help, TheCompanionsShareTheFormOfTheirCommandLineErrors) {
    struct Companion {
        std::string name;
        int status;                // of a command-line error
        const char* value_option;  // an option that takes a value
        std::string wanted;        // what it wants
    };
    const std::vector<Companion> companions = {
        {"walsmith-preview", 1, "-o", "an output folder"},
        {"walsmith-export", 1, "-o", "an output folder"},
        {"walsmith-check", 2, "-only", "a comma-separated list of finding codes"},
        {"walsmith-check", 2, "-scale", "a value 2, 4 or 8"},
    };
    TempFolder folder;
    for (const Companion& c : companions) {
        SCOPED_TRACE(c.name + " " + c.value_option);
        if (program_binary(c.name).empty()) {
            continue;
        }
        const std::string see =
            "See " + program_name(c.name) + " -h or --help for usage information.\n";
        const ToolResult unknown = run_named_tool(c.name, folder.path(), {"-nosuch"});
        EXPECT_EQ(unknown.status, c.status);
        EXPECT_EQ(unknown.out, "");
        EXPECT_EQ(unknown.err, "Error: unknown option -nosuch\n" + see);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{c.value_option}, {c.value_option, ""}}) {
            const ToolResult missing = run_named_tool(c.name, folder.path(), args);
            EXPECT_EQ(missing.status, c.status);
            EXPECT_EQ(missing.err,
                      "Error: " + std::string(c.value_option) + " requires " + c.wanted + ".\n");
        }
        const ToolResult help = run_named_tool(c.name, folder.path(), {"-h"});
        EXPECT_NE(help.out.find("\nExit status: 0 "), std::string::npos) << help.out;
    }
}
