// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/preview/preview_options.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"

using namespace walsmith;

// Each row is run through parse_preview_options after the program's name, and the status, the
// printed text and, where parsing succeeds, the options it filled are compared. An empty status
// means that the program goes on to run, 0 that help was printed, 1 that the command line was
// refused.
TEST(PreviewOptions, ReadsTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        std::optional<int> status;
        // Compared as a prefix, so the help row needs just the page's first line. An empty string
        // matches whatever was printed and so checks nothing.
        std::string out_start;  // the beginning of standard output
        std::string err;
        // Read only in rows without a status; the {} of the help and error rows is a filler.
        PreviewOptions expected;
    };
    // The mode rows show two rules: a list is put in the order of kLevelModes without repeats, so
    // default, dither50 and a second default give entries 0 and 4 once each, and a second -modes
    // adds to the first instead of replacing it. An empty name after a trailing comma is an
    // unknown mode.
    const std::vector<Case> cases = {
        {{}, std::nullopt, "", "", {{false, false, "walsmith-preview", std::nullopt}, false}},
        {{"-q2palette", "-o", "out dir", "baseq2"},
         std::nullopt,
         "",
         "",
         {{true, false, "out dir", std::string("baseq2")}, false}},
        {{"kingpin/main", "-kppalette", "-compare"},
         std::nullopt,
         "",
         "",
         {{false, true, "walsmith-preview", std::string("kingpin/main")}, true}},
        {{"-png", "-indexed", "-q2palette"},
         std::nullopt,
         "",
         "",
         {{true, false, "walsmith-preview", std::nullopt}, false, {true}, true}},
        {{"-h"}, 0, "Usage: walsmith-preview [options] [directory]\n", "", {}},
        // The modes named, each once, in the order of the page whatever the list's, with or
        // without -compare.
        {{"-modes", "perceptual-dither100,default,dither50,default", "-compare"},
         std::nullopt,
         "",
         "",
         {{false, false, "walsmith-preview", std::nullopt},
          true,
          {},
          false,
          {&kLevelModes[0], &kLevelModes[4], &kLevelModes[8]}}},
        {{"-modes", "reserve255", "-modes", "perceptual"},
         std::nullopt,
         "",
         "",
         {{false, false, "walsmith-preview", std::nullopt},
          false,
          {},
          false,
          {&kLevelModes[1], &kLevelModes[2]}}},
        {{"-modes", "perceptual,dither75"},
         1,
         "",
         "Error: -modes: unknown mode \"dither75\"; the modes are default, reserve255, "
         "perceptual, dither25, dither50, dither100, perceptual-dither25, perceptual-dither50, "
         "perceptual-dither100.\n",
         {}},
        {{"-modes", "perceptual,"},
         1,
         "",
         "Error: -modes: unknown mode \"\"; the modes are default, reserve255, perceptual, "
         "dither25, dither50, dither100, perceptual-dither25, perceptual-dither50, "
         "perceptual-dither100.\n",
         {}},
        {{"-modes"}, 1, "", "Error: -modes requires a comma-separated list of modes.\n", {}},
        {{"-bogus", "--help"},
         1,
         "",
         "Error: unknown option -bogus\nSee walsmith-preview -h or --help for usage information.\n",
         {}},
        {{"-o"}, 1, "", "Error: -o requires an output folder.\n", {}},
        {{"-o", ""}, 1, "", "Error: -o requires an output folder.\n", {}},
        {{"a", "b"}, 1, "", "Error: more than one game folder given: a and b\n", {}},
        // A converter option means nothing here.
        {{"-skipini"},
         1,
         "",
         "Error: unknown option -skipini\nSee walsmith-preview -h or --help for usage "
         "information.\n",
         {}},
    };
    for (const Case& c : cases) {
        // Parsing expects the program's name first, as main receives it, so the row's arguments
        // follow it.
        std::vector<const char*> argv = {"walsmith-preview"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Copied to strings because GoogleTest prints a const char* with its address, which would
        // clutter the trace.
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(argv.begin(), argv.end())));
        // New for each row, so that no option set by an earlier row remains.
        PreviewOptions options;
        BufferSink sink;
        EXPECT_EQ(parse_preview_options(static_cast<int>(argv.size()), argv.data(), options, sink),
                  c.status);
        EXPECT_EQ(sink.text(Stream::out).substr(0, c.out_start.size()), c.out_start);
        EXPECT_EQ(sink.text(Stream::err), c.err);
        // After help or an error the program stops, so what the options hold then is not checked.
        if (!c.status) {
            EXPECT_EQ(options.program.q2palette, c.expected.program.q2palette);
            EXPECT_EQ(options.program.kppalette, c.expected.program.kppalette);
            EXPECT_EQ(options.program.output, c.expected.program.output);
            EXPECT_EQ(options.program.folder_argument, c.expected.program.folder_argument);
            EXPECT_EQ(options.compare, c.expected.compare);
            EXPECT_EQ(options.sources.png, c.expected.sources.png);
            EXPECT_EQ(options.indexed, c.expected.indexed);
            // The entries are pointers into kLevelModes, so this compares which modes were chosen
            // and their order.
            EXPECT_EQ(options.modes, c.expected.modes);
        }
    }
}
