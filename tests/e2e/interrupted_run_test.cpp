// SPDX-License-Identifier: GPL-2.0-or-later
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "support/platform_expectations.h"

#include "support/colormap_tga.h"
#include "support/game_folder.h"
#include "support/run_tool.h"
#include "support/spawn_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, Bytes>;  // path relative to the game folder -> contents

constexpr int kImages = 30;

// Read in one block: the trees hold close to a hundred megabytes.
Bytes read_whole(const fs::path& path) {
    Bytes bytes(fs::file_size(path));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

Files files_under(const fs::path& root) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = read_whole(entry.path());
        }
    }
    return files;
}

void write_tree(const TempFolder& folder, const Files& files) {
    for (const auto& [path, bytes] : files) {
        folder.write(path, bytes);
    }
}

bool is_temporary(const std::string& path) {
    static const std::regex name(R"(\.walsmith-tmp-[0-9]+-[0-9]+\.tmp)");
    return std::regex_match(fs::path(path).filename().string(), name);
}

// Pixels that differ from image to image, so a file mixed up with another one shows.
Bytes noise(size_t count, uint32_t seed) {
    uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
    Bytes bytes(count);
    for (size_t at = 0; at < count; at += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + at, &state, std::min<size_t>(8, count - at));
    }
    return bytes;
}

// What a file may hold after an interrupted run: one of `allowed`, or nothing at all.
struct Allowed {
    std::vector<Bytes> contents;
    bool may_be_absent = false;
};

// Checks the game folder file by file and gives the temporaries it holds. Any other file
// must be one of the expected ones with one of its allowed contents.
std::vector<std::string> check_tree(const fs::path& root,
                                    const std::map<std::string, Allowed>& expected) {
    const Files now = files_under(root);
    std::vector<std::string> temporaries;
    for (const auto& [path, bytes] : now) {
        const auto rule = expected.find(path);
        if (rule == expected.end()) {
            if (is_temporary(path)) {
                temporaries.push_back(path);
            } else {
                ADD_FAILURE() << "unexpected file " << path;
            }
            continue;
        }
        const auto& allowed = rule->second.contents;
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), bytes), allowed.end())
            << path << " (" << bytes.size() << " bytes) is neither as before nor complete";
    }
    for (const auto& [path, rule] : expected) {
        EXPECT_TRUE(rule.may_be_absent || now.count(path) == 1) << path << " is gone";
    }
    return temporaries;
}

// The ways a run is interrupted: SIGKILL after a random share of an uninterrupted run's
// time (wherever that lands), then SIGXFSZ from a file-size limit between the smallest and
// the largest output, which ends the tool in the middle of writing the first output that
// is larger (so a temporary must be left; more when several files are written at once).
constexpr int kKills = 4;
constexpr int kCuts = 3;

struct Outputs {
    std::chrono::microseconds full_run{};
    uint64_t smallest = 0;
    uint64_t largest = 0;
};

// Runs the tool over `folder` and interrupts it the way round `round` says; gives the
// temporaries that the file-by-file check found.
std::vector<std::string> interrupt_and_check(const TempFolder& folder,
                                             const std::vector<std::string>& args, int round,
                                             const Outputs& outputs, std::mt19937& generator,
                                             const std::map<std::string, Allowed>& expected) {
    if (round < kKills) {
        std::uniform_int_distribution<long long> share(0, outputs.full_run.count() * 9 / 10);
        const pid_t tool = start_tool(folder.path(), args);
        EXPECT_GT(tool, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(share(generator)));
        kill_tool(tool);
        return check_tree(folder.path(), expected);
    }
    std::uniform_int_distribution<uint64_t> limit(outputs.smallest, outputs.largest - 1);
    const pid_t tool = start_tool(folder.path(), args, limit(generator));
    EXPECT_EQ(wait_tool(tool), 128 + SIGXFSZ);
    const auto temporaries = check_tree(folder.path(), expected);
    EXPECT_FALSE(temporaries.empty());
    return temporaries;
}

// Every round on a fresh copy of `inputs`; gives the tree of the last round and the
// temporaries its check found.
std::pair<std::unique_ptr<TempFolder>, std::vector<std::string>> interrupt_every_round(
    const Files& inputs, const std::vector<std::string>& args, const Outputs& outputs,
    std::mt19937& generator, const std::map<std::string, Allowed>& expected) {
    std::unique_ptr<TempFolder> last;
    std::vector<std::string> left;
    for (int round = 0; round < kKills + kCuts; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        last = std::make_unique<TempFolder>();
        write_tree(*last, inputs);
        left = interrupt_and_check(*last, args, round, outputs, generator, expected);
    }
    return {std::move(last), std::move(left)};
}

std::chrono::microseconds timed_run(const fs::path& folder, const std::vector<std::string>& args,
                                    ToolResult& result) {
    const auto start = std::chrono::steady_clock::now();
    result = run_tool(folder, args);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

}  // namespace

// A conversion interrupted at random moments: every WAL and sidecar is absent or
// byte-identical to what an uninterrupted run writes, the inputs are untouched, and the only
// other files are temporaries, which a later run neither counts nor converts, and leaves alone.
TEST(InterruptedRun, ConversionLeavesOnlyCompleteOutputs) {
    SKIP_UNLESS_SUPPORTED(Needs::killed_mid_write);
    const std::random_device::result_type seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 generator(seed);
    const std::vector<std::string> args = {"-q2palette", "-wal_json"};

    // 256 pixels wide, 64 to 238 high: WALs of 22 to 81 KB.
    Files inputs;
    for (int set = 0; set < 3; ++set) {
        std::string ini;
        for (int k = set; k < kImages; k += 3) {
            TgaImage image;
            const auto height = static_cast<uint16_t>(64 + 6 * k);
            image.header = tga_header(kTgaTrueColor, 256, height, 32);
            image.data = noise(size_t{256} * height * 4, static_cast<uint32_t>(k));
            const std::string name = "tex" + std::to_string(k);
            inputs["textures/set" + std::to_string(set) + "/" + name + ".tga"] = tga_bytes(image);
            ini += "[" + name + "]\nValue=" + std::to_string(k) + "\n";
        }
        inputs["textures/set" + std::to_string(set) + "/textureinfo.ini"] =
            Bytes(ini.begin(), ini.end());
    }

    TempFolder reference;
    write_tree(reference, inputs);
    ToolResult finished;
    Outputs outputs;
    outputs.full_run = timed_run(reference.path(), args, finished);
    ASSERT_EQ(finished.status, 0);
    ASSERT_EQ(finished.err, "");
    std::map<std::string, Allowed> expected;
    outputs.smallest = UINT64_MAX;
    for (const auto& [path, bytes] : files_under(reference.path())) {
        const bool input = inputs.count(path) == 1;
        expected[path] = Allowed{{bytes}, !input};
        if (path.ends_with(".wal")) {
            outputs.smallest = std::min<uint64_t>(outputs.smallest, bytes.size());
            outputs.largest = std::max<uint64_t>(outputs.largest, bytes.size());
        }
    }
    ASSERT_EQ(expected.size(), inputs.size() + 2 * kImages);  // a WAL and a sidecar each

    const auto [last, left] = interrupt_every_round(inputs, args, outputs, generator, expected);

    // A later run over what the last interruption left, a temporary among it.
    ASSERT_FALSE(left.empty());
    const ToolResult again = run_tool(last->path(), args);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_NE(again.out.find("\nConverted 30 textures, skipped 0 existing WAL, skipped 0 "
                             "invalid/failed\n"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(again.out.find(".walsmith-tmp-"), std::string::npos);
    for (auto& [path, rule] : expected) {
        rule.may_be_absent = false;
    }
    EXPECT_EQ(check_tree(last->path(), expected), left);
}

// A repair interrupted at random moments: every TGA is as it was or completely repaired,
// and the only other files are temporaries, which a later repair ignores.
TEST(InterruptedRun, RepairLeavesEveryTgaOldOrRepaired) {
    SKIP_UNLESS_SUPPORTED(Needs::killed_mid_write);
    const std::random_device::result_type seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 generator(seed);
    const std::vector<std::string> args = {"-fixtga"};
    constexpr uint16_t kWidth = 1024;
    constexpr size_t kRow = size_t{kWidth} * 3;

    // 1024 pixels wide, 512 to 976 high, top-left: rewrites of 1.5 to 2.9 MB.
    Files inputs;
    std::map<std::string, Allowed> expected;
    Outputs outputs{{}, UINT64_MAX, 0};
    for (int k = 0; k < kImages; ++k) {
        const auto height = static_cast<uint16_t>(512 + 16 * k);
        const Bytes top_down = noise(kRow * height, static_cast<uint32_t>(k));
        Bytes bottom_up;
        bottom_up.reserve(top_down.size());
        for (size_t row = height; row-- > 0;) {
            bottom_up.insert(bottom_up.end(), top_down.begin() + static_cast<long>(row * kRow),
                             top_down.begin() + static_cast<long>((row + 1) * kRow));
        }
        TgaImage image;
        image.header = tga_header(kTgaTrueColor, kWidth, height, 24, 0x20);
        image.data = top_down;
        const std::string path =
            "textures/set" + std::to_string(k % 3) + "/tex" + std::to_string(k) + ".tga";
        inputs[path] = tga_bytes(image);
        expected[path] = Allowed{{inputs[path], repaired_tga_bytes(kWidth, height, bottom_up)}};
        outputs.smallest = std::min<uint64_t>(outputs.smallest, inputs[path].size());
        outputs.largest = std::max<uint64_t>(outputs.largest, inputs[path].size());
    }

    TempFolder reference;
    write_tree(reference, inputs);
    ToolResult finished;
    outputs.full_run = timed_run(reference.path(), args, finished);
    ASSERT_TRUE(finished.out.ends_with("\n30 TGAs fixed, 0 failed\n"));
    for (const auto& [path, bytes] : files_under(reference.path())) {
        ASSERT_TRUE(bytes == expected[path].contents[1]) << path << " is not repaired";
    }

    const auto [last, left] = interrupt_every_round(inputs, args, outputs, generator, expected);

    int still_old = 0;
    for (const auto& [path, bytes] : inputs) {
        still_old += read_whole(last->path() / path) == bytes ? 1 : 0;
    }
    ASSERT_FALSE(left.empty());
    const ToolResult again = run_tool(last->path(), args);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_TRUE(again.out.ends_with(std::to_string(still_old) + " TGAs fixed, 0 failed\n"))
        << again.out;
    for (auto& [path, rule] : expected) {
        rule.contents.erase(rule.contents.begin());  // only the repaired form is left
    }
    EXPECT_EQ(check_tree(last->path(), expected), left);
}
