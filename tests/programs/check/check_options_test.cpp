// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/check/check_options.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"

using namespace walsmith;

namespace {

// Runs parse_check_options on hand-made argument lists and compares the returned status, the
// filled options and the text on both streams. The tests go through parse, which puts a program
// name in front, hands over fresh options and a fresh BufferSink, and packs the results into one
// Parsed. An empty status means that the run goes on; a value is the exit code, 0 after help or
// version and 2 after a refused command line.
struct Parsed {
    std::optional<int> status;
    CheckOptions options;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "walsmith-check");
    Parsed parsed;
    BufferSink sink;
    parsed.status =
        parse_check_options(static_cast<int>(args.size()), args.data(), parsed.options, sink);
    parsed.out = sink.text(Stream::out);
    parsed.err = sink.text(Stream::err);
    return parsed;
}

}  // namespace

TEST(CheckOptions, FolderAndJson) {
    const Parsed none = parse({});
    EXPECT_FALSE(none.status);
    EXPECT_FALSE(none.options.run.json);
    EXPECT_FALSE(none.options.folder_argument);

    const Parsed both = parse({"-json", "kingpin/main"});
    EXPECT_FALSE(both.status);
    EXPECT_TRUE(both.options.run.json);
    EXPECT_EQ(both.options.folder_argument, "kingpin/main");
    EXPECT_EQ(both.out + both.err, "");
}

TEST(CheckOptions, HelpAndErrorsEndTheRun) {
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string out_start;
        std::string err;
    };
    // Arguments are handled from left to right, and the first one that ends the run decides:
    // "--version -bogus" gives 0, while "-bogus -h" gives 2 and prints no help.
    const std::vector<Case> cases = {
        {{"-h"}, 0, "Usage: walsmith-check [options] [directory]\nChecks the game folder", ""},
        {{"baseq2", "--help", "-bogus"}, 0, "Usage: walsmith-check", ""},
        {{"--version", "-bogus"}, 0, "walsmith-check " WALSMITH_VERSION "\n", ""},
        {{"-bogus", "-h"},
         2,
         "",
         "Error: unknown option -bogus\nSee walsmith-check -h or --help for usage information.\n"},
        {{"-Json"},
         2,
         "",
         "Error: unknown option -Json\nSee walsmith-check -h or --help for usage information.\n"},
        {{"main", "baseq2"}, 2, "", "Error: more than one game folder given: main and baseq2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Parsed parsed = parse(c.args);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_TRUE(parsed.out.starts_with(c.out_start)) << parsed.out;
        // starts_with("") holds for every text, so this line is what demands an empty standard
        // output from the error cases.
        EXPECT_EQ(parsed.out.empty(), c.out_start.empty());
        EXPECT_EQ(parsed.err, c.err);
    }
}
