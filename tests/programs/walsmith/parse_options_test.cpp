// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/walsmith/parse_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_sink.h"

using namespace walsmith;

namespace {

// Records both streams in one sequence, so the order across them can be checked.
class TaggedSink final : public MessageSink {
  public:
    // The tag is added once per call, not once per line, so the log also shows how the text was
    // split into calls. The tests below rely on one call per message line.
    void out(std::string_view text) override { log += "out:" + std::string(text); }
    void err(std::string_view text) override { log += "err:" + std::string(text); }
    std::string log;
};

// Puts the program's name at index 0, as main would get it, so the arguments start at 1. The
// vector holds bare pointers; the callers pass string literals, which outlive it.
std::vector<const char*> command(std::initializer_list<const char*> args) {
    std::vector<const char*> argv = {"walsmith"};
    argv.insert(argv.end(), args);
    return argv;
}

struct Parsed {
    std::optional<int> status;
    RunOptions options;
    std::string log;
};

// The date is a fixed argument, so the help test can look for that very text in the log.
Parsed parse(std::initializer_list<const char*> args) {
    const auto argv = command(args);
    Parsed parsed;
    TaggedSink sink;
    parsed.status = parse_options(static_cast<int>(argv.size()), argv.data(), "2024-01-02",
                                  parsed.options, sink);
    parsed.log = sink.log;
    return parsed;
}

}  // namespace

TEST(FindFolderArgument, PositionsInTheArgumentList) {
    struct Case {
        std::vector<const char*> args;
        std::optional<int> position;
    };
    // Positions count the program's name as 0. A threshold option takes the next argument as its
    // value whatever that looks like: in "-alphathreshsemi -alphathresh game" the second word is
    // the value, so game at 3 is the folder. Read as an option, -alphathresh would swallow game
    // and leave no folder. A lone "-" begins with "-" and is passed over like an option.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"-scantga"}, std::nullopt},
        {{"game"}, 1},
        {{"-alphathreshsemi", "5", "game"}, 3},
        {{"game", "-alphathresh", "5"}, 1},
        {{"-alphathresh", "5"}, std::nullopt},
        {{"-alphathresh", "5", "-alphathreshsemi", "7"}, std::nullopt},
        {{"-q2palette", "first", "second"}, 2},
        {{"-alphathresh", "game", "other"}, 3},  // the value is never the folder
        {{"-alphathreshsemi", "-alphathresh", "game"}, 3},
        {{"-x", "-", "game"}, 3},
        {{"", "game"}, 1},  // an empty argument does not begin with "-"
        {{"help"}, 1},      // parse_options has ended the run before this would matter
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"walsmith"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(argv.begin(), argv.end())));
        EXPECT_EQ(find_folder_argument(static_cast<int>(argv.size()), argv.data()), c.position);
    }
}

TEST(ParseOptions, StoredValuesAfterTheRangeRules) {
    struct Case {
        std::vector<const char*> args;
        int32_t threshold;
        int32_t semi;
    };
    // The two options treat a bad value differently. -alphathresh is clamped, so 300 gives 255,
    // and so does 2147483648, one more than an int32_t holds. -alphathreshsemi falls back to its
    // default 127 for 0, 999 and a number too long for any integer type, while 1 and 255 are kept.
    // Digits before other text count, so 7x gives 7, and of two equal options the later wins.
    const std::vector<Case> cases = {
        {{"-alphathresh", "300"}, 255, 127},
        {{"-alphathresh", "0"}, 0, 127},
        {{"-alphathresh", "7x"}, 7, 127},
        {{"-alphathresh", "2147483648"}, 255, 127},
        {{"-alphathresh", "300", "-alphathresh", "12"}, 12, 127},
        {{"-alphathreshsemi", "0"}, 255, 127},
        {{"-alphathreshsemi", "999"}, 255, 127},
        {{"-alphathreshsemi", "1"}, 255, 1},
        {{"-alphathreshsemi", "255"}, 255, 255},
        {{"-alphathreshsemi", "99999999999999999999"}, 255, 127},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"walsmith"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[1]);
        RunOptions options;
        BufferSink sink;
        EXPECT_EQ(parse_options(static_cast<int>(argv.size()), argv.data(), "", options, sink),
                  std::nullopt);
        EXPECT_EQ(options.alpha_threshold, c.threshold);
        EXPECT_EQ(options.semi_threshold, c.semi);
        // The given flags record that the option was typed, not that its value was usable:
        // "-alphathreshsemi 0" leaves 127 in place and still sets its flag. validate_options needs
        // this to refuse the option in a standalone mode.
        const bool semi_option = std::string(c.args[0]) == "-alphathreshsemi";
        EXPECT_EQ(options.alphathresh_given, !semi_option);
        EXPECT_EQ(options.alphathreshsemi_given, semi_option);
    }
}

TEST(ParseOptions, FlagsModesAndBits) {
    // Parsing just records what was typed. This list joins -scanalpha with conversion options,
    // which validate_options refuses, and still returns no status. The folder in the middle does
    // not stop the options after it from being read.
    const Parsed flags = parse({"-skipalpha", "-onlyalpha", "-skipini", "-onlyini", "-powerof2",
                                "-q2flags", "-q2palette", "-kppalette", "-wal_json",
                                "-skipoverwrite", "-fixtga", "game", "-scanalpha"});
    EXPECT_EQ(flags.status, std::nullopt);
    const RunOptions& o = flags.options;
    EXPECT_TRUE(o.skipalpha && o.onlyalpha && o.skipini && o.onlyini && o.powerof2 && o.q2flags &&
                o.q2palette && o.kppalette && o.wal_json && o.skipoverwrite && o.fixtga);
    EXPECT_EQ(o.scan, ScanMode::alpha);
    EXPECT_FALSE(deleting(o));
    EXPECT_FALSE(o.alphathresh_given || o.alphathreshsemi_given);

    EXPECT_EQ(parse({"-scantga"}).options.scan, ScanMode::tga);
    EXPECT_EQ(parse({"-scanini"}).options.scan, ScanMode::ini);
    const DeleteTargets wal = parse({"-deletedwal"}).options.deleted;
    EXPECT_TRUE(wal.wal && !wal.wal_json);
    // The two deleted options add up: the plain -deletedwal in the middle does not clear the
    // wal_json set before it, and a repeat changes nothing.
    const DeleteTargets both =
        parse({"-deletedwal_json", "-deletedwal", "-deletedwal_json"}).options.deleted;
    EXPECT_TRUE(both.wal && both.wal_json);
    EXPECT_EQ(parse({}).status, std::nullopt);
}

TEST(ParseOptions, MessagesInArgumentOrderAcrossBothStreams) {
    // The number is first echoed as typed, then the warning tells of the clamping. -bogus ends the
    // run, so -scantga after it leaves no line in the log.
    const Parsed clamped = parse({"-alphathresh", "300", "-skipini", "-bogus", "-scantga"});
    EXPECT_EQ(clamped.status, 1);
    EXPECT_EQ(clamped.log,
              "out:Alpha threshold set to 300\n"
              "err:Warning: alpha threshold 300 out of range 0-255. Clamping.\n"
              "out:Skipping textureinfo.ini\n"
              "err:Unknown option: -bogus\n"
              "err:See walsmith -h or --help for usage information.\n");

    // The bare word help works like the option and is not taken for a folder. It ends the run with
    // 0 before -bogus is looked at, but after the message of -onlyalpha.
    const Parsed help = parse({"-onlyalpha", "help", "-bogus"});
    // rfind with position 0 can match at index 0 alone, so the result 0 means that the log begins
    // with this text.
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.log.rfind("out:Using alpha channel only (ignoring RGB)\nout:Usage: walsmith "
                             "[options] [directory]\n",
                             0),
              0u);
    EXPECT_NE(help.log.find("Created by MILOR on 2024-01-02\n"), std::string::npos);
    EXPECT_EQ(help.log.find("err:"), std::string::npos);
}
