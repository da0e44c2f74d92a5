// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_sink.h"
#include "programs/walsmith/validate_options.h"

using namespace walsmith;

namespace {

using Setter = void (*)(RunOptions&);

// A labelled change to a RunOptions. The name only appears in failure traces; what is tested
// depends on the setter alone. Setters are plain function pointers, so their lambdas can capture
// nothing.
struct Named {
    const char* name;
    Setter set;
};

// Every option that counts as a conversion or palette option for the standalone modes.
const std::vector<Named>& conversion_and_palette_options() {
    // Built on the first call and shared after that. The two threshold entries set the "given"
    // flags and leave the threshold values alone, so giving the option is enough to be refused.
    static const std::vector<Named> options = {
        {"-skipini", [](RunOptions& o) { o.skipini = true; }},
        {"-onlyini", [](RunOptions& o) { o.onlyini = true; }},
        {"-wal_json", [](RunOptions& o) { o.wal_json = true; }},
        {"-onlyalpha", [](RunOptions& o) { o.onlyalpha = true; }},
        {"-skipalpha", [](RunOptions& o) { o.skipalpha = true; }},
        {"-powerof2", [](RunOptions& o) { o.powerof2 = true; }},
        {"-q2flags", [](RunOptions& o) { o.q2flags = true; }},
        {"-skipoverwrite", [](RunOptions& o) { o.skipoverwrite = true; }},
        {"-watch", [](RunOptions& o) { o.watch = true; }},
        {"-alphathresh", [](RunOptions& o) { o.alphathresh_given = true; }},
        {"-alphathreshsemi", [](RunOptions& o) { o.alphathreshsemi_given = true; }},
        {"-q2palette", [](RunOptions& o) { o.q2palette = true; }},
        {"-kppalette", [](RunOptions& o) { o.kppalette = true; }},
    };
    return options;
}

// Runs the validation and returns its error text, or an empty string when the options pass. On the
// way it checks what holds for both outcomes: nothing on standard output, no error text without a
// status, and status 1 with a refusal.
std::string refusal(const RunOptions& options) {
    BufferSink sink;
    const auto status = validate_options(options, sink);
    EXPECT_EQ(sink.text(Stream::out), "");
    if (!status) {
        EXPECT_EQ(sink.text(Stream::err), "");
        return "";
    }
    // Reached only with a status, so the dereference is valid. EXPECT is used because a fatal
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(*status, 1);
    return sink.text(Stream::err);
}

// The same text answers for either deleted option: the tests below reach it through wal_json and
// through wal.
const std::string kDeleted =
    "Error: -deletedwal / -deletedwal_json are standalone modes. All conversion options are "
    "disabled in deleted modes.\n";
const std::string kScan =
    "Error: scan modes (-scantga / -scanini /-scanalpha) are standalone. All conversion options "
    "are disabled in scan modes.\n";
const std::string kFix =
    "Error: -fixtga is a standalone mode. All conversion options are disabled in fix mode.\n";

}  // namespace

// Pairs 3 modes with 13 options, 39 combinations, and expects the mode's message whichever option
// caused the refusal.
TEST(ValidateOptions, EveryConversionAndPaletteOptionIsRefusedInEachStandaloneMode) {
    const std::vector<std::pair<Named, std::string>> modes = {
        {{"deleted", [](RunOptions& o) { o.deleted.wal_json = true; }}, kDeleted},
        {{"scan", [](RunOptions& o) { o.scan = ScanMode::ini; }}, kScan},
        {{"fix", [](RunOptions& o) { o.fixtga = true; }}, kFix},
    };
    for (const auto& [mode, message] : modes) {
        for (const Named& option : conversion_and_palette_options()) {
            SCOPED_TRACE(std::string(mode.name) + " " + option.name);
            // Starts from defaults for each pair, so the refusal can come only from these two
            // settings.
            RunOptions options;
            mode.set(options);
            option.set(options);
            EXPECT_EQ(refusal(options), message);
        }
    }
}

TEST(ValidateOptions, CombinationsThatPass) {
    const std::vector<Named> passing = {
        {"nothing", [](RunOptions&) {}},
        {"-fixtga alone", [](RunOptions& o) { o.fixtga = true; }},
        {"both deleted options",
         [](RunOptions& o) {
             // Sets both members at once: the two deleted options may be combined with each other,
             // though not with a conversion option.
             o.deleted = {true, true};
         }},
        {"a scan alone", [](RunOptions& o) { o.scan = ScanMode::tga; }},
        {"every conversion option that goes together",
         [](RunOptions& o) {
             // Nine of the thirteen options listed above, all on together. Left out are skipini,
             // skipalpha, watch and q2palette; the next row shows skipalpha passing with skipini.
             o.onlyini = o.wal_json = o.onlyalpha = o.powerof2 = o.q2flags = o.skipoverwrite =
                 o.kppalette = o.alphathresh_given = o.alphathreshsemi_given = true;
         }},
        {"skipalpha with skipini", [](RunOptions& o) { o.skipalpha = o.skipini = true; }},
    };
    for (const Named& c : passing) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        c.set(options);
        EXPECT_EQ(refusal(options), "");
    }
}

// With two standalone modes set, the message shows which is tested first: deleted wins over scan
// and over fix, and scan wins over fix. Reordering the checks in validate_options would change
// these texts.
TEST(ValidateOptions, DeletedModeRefusesScanAndFix) {
    RunOptions scan;
    scan.deleted.wal = true;
    scan.scan = ScanMode::alpha;
    EXPECT_EQ(refusal(scan), kDeleted);
    RunOptions fix;
    fix.deleted.wal = true;
    fix.fixtga = true;
    EXPECT_EQ(refusal(fix), kDeleted);
    RunOptions scan_fix;
    scan_fix.scan = ScanMode::tga;
    scan_fix.fixtga = true;
    EXPECT_EQ(refusal(scan_fix), kScan);
}
