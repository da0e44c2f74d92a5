// SPDX-License-Identifier: GPL-2.0-or-later
// walsmith -watch: after the run it converts each settled save once, of the whole file, as a
// fresh run would (the same lines, each time-stamped, and the same bytes); ends on Ctrl+C with
// status 0 and leaves nothing partial.
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"
#include "support/watching_tool.h"

using namespace walsmith;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kWatching = "Watching ./textures for changes; press Ctrl+C to stop\n";
const std::string kStopped = "Stopped watching\n";

// A picture whose pixels tell it from another of another `seed`.
Bytes picture(uint16_t width, uint16_t height, int seed) {
    TgaImage image;
    image.header = tga_header(kTgaTrueColor, width, height, 24);
    for (int i = 0; i < width * height; ++i) {
        const auto grey = static_cast<uint8_t>(i * 7 + seed * 31);
        image.data.insert(image.data.end(), {grey, grey, grey});
    }
    return tga_bytes(image);
}

std::string converted(const std::string& name) {
    return "Converted ./textures/" + name + ".tga -> ./textures/" + name + ".wal\n";
}

// A file written the way a paint program that saves in pieces writes it.
void write_in_pieces(const fs::path& path, const Bytes& bytes, int pieces) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const size_t piece = bytes.size() / pieces + 1;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        out.write(reinterpret_cast<const char*>(bytes.data() + at),
                  static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
        out.flush();
        // Well below the watch's settle time.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

// Every file below the game folder but the sources' scratch copies, by its path there.
std::map<std::string, Bytes> outputs_of(const fs::path& game) {
    std::map<std::string, Bytes> outputs;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".wal" || extension == ".wal_json")) {
            outputs[fs::relative(entry.path(), game).generic_string()] = read_file(entry.path());
        }
    }
    return outputs;
}

// The files a temporary of the atomic writer would be.
std::vector<std::string> temporaries_in(const fs::path& game) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".walsmith-tmp-")) {
            found.push_back(name);
        }
    }
    return found;
}

// What a fresh run writes over a copy of the game's sources, and what it prints.
struct FreshRun {
    std::map<std::string, Bytes> outputs;
    ToolResult result;
};

FreshRun fresh_run(const fs::path& game, const std::vector<std::string>& args) {
    TempFolder copy;
    fs::copy(game, copy.path(), fs::copy_options::recursive);
    for (const auto& [relative, bytes] : outputs_of(copy.path())) {
        fs::remove(copy.path() / relative);
    }
    FreshRun fresh;
    fresh.result = run_tool(copy.path(), args);
    fresh.outputs = outputs_of(copy.path());
    return fresh;
}

// The lines a run prints for the texture `name`: those after the previous texture's, or after
// the palette's line for the first.
std::string lines_of(const std::string& printed, const std::string& name) {
    const size_t found = printed.find(converted(name));
    if (found == std::string::npos) {
        return "(" + name + " not converted)";
    }
    const size_t end = found + converted(name).size();
    // The "\n" before the line that comes before them, not the one before `found`'s own.
    size_t previous = 0;
    for (const char* line : {"\nConverted ", "\nLoaded "}) {
        const size_t at = found < 2 ? std::string::npos : printed.rfind(line, found - 2);
        previous = at == std::string::npos ? previous : std::max(previous, at);
    }
    const size_t start = printed.find('\n', previous + 1) + 1;
    return printed.substr(start, end - start);
}

}  // namespace

// Each way a source changes gives exactly the line a run gives it, once the file has settled:
// saved in three pieces with pauses, saved to a temporary name and renamed, written truncated
// and then completed, deleted (its WAL stays). Scratch files never count. The WALs at the end
// are a fresh run's.
TEST(Watch, ConvertsEachSettledSaveOnceAsAFreshRun) {
    GreyGame game;
    const fs::path textures = game.folder().path() / "textures";
    game.add_texture("a/one.tga", picture(32, 16, 1));
    game.add_texture("a/two.tga", picture(16, 16, 2));
    game.add_texture("b/gone.tga", picture(16, 16, 3));
    WatchingTool watch(game.folder().path(), {"-watch"});
    ASSERT_TRUE(watch.wait_for(kWatching)) << watch.out() << watch.err();
    std::string expected = without_stamps(watch.out());

    write_in_pieces(textures / "a/one.tga", picture(32, 16, 4), 3);
    ASSERT_TRUE(watch.wait_for(converted("a/one"), 2)) << watch.out();
    expected += converted("a/one");

    game.folder().write("textures/a/two.tga.tmp", picture(16, 32, 5));
    fs::rename(textures / "a/two.tga.tmp", textures / "a/two.tga");
    ASSERT_TRUE(watch.wait_for(converted("a/two"), 2)) << watch.out();
    expected += converted("a/two");

    // Each would be a texture in a run, or overwrite one's WAL; none is a source to the watch.
    for (const char* scratch :
         {"a/.one.tga", "a/one.tga~", "a/one.kra~", "a/one.bak", "a/one.tmp", "b/.gone.tga.swp"}) {
        game.folder().write(std::string("textures/") + scratch, picture(16, 16, 6));
    }

    const Bytes whole = picture(64, 64, 7);
    const Bytes truncated(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    game.folder().write("textures/b/late.tga", truncated);
    std::string refusal;  // as a run refuses it
    {
        TempFolder alone;
        alone.write("colormap.pcx", grey_pcx());
        alone.write("textures/b/late.tga", truncated);
        const std::string printed = run_tool(alone.path(), {}).err;
        ASSERT_NE(printed.find("b/late.tga"), std::string::npos) << printed;
        refusal = printed;
    }
    ASSERT_TRUE(watch.wait_for(refusal, 1, WatchingTool::Stream::err)) << watch.err();
    game.folder().write("textures/b/late.tga", whole);
    ASSERT_TRUE(watch.wait_for(converted("b/late"))) << watch.out();
    expected += converted("b/late");

    fs::remove(textures / "b/gone.tga");
    const std::string gone =
        "./textures/b/gone.tga is gone; its WAL ./textures/b/gone.wal is left as it is\n";
    ASSERT_TRUE(watch.wait_for(gone)) << watch.out();
    expected += gone;
    const Bytes gone_wal = read_file(textures / "b/gone.wal");

    EXPECT_EQ(watch.interrupt(), 0);
    expected += kStopped;
    EXPECT_EQ(without_stamps(watch.out()), expected);
    EXPECT_EQ(without_stamps(watch.err()), refusal);
    // Every line from the watch on has its time of day.
    const std::string printed = watch.out();
    const std::string watched = printed.substr(printed.find("] Watching") - 9);
    const auto lines = static_cast<size_t>(std::count(watched.begin(), watched.end(), '\n'));
    EXPECT_EQ(without_stamps(watched).size() + 11 * lines, watched.size()) << watched;

    for (const char* scratch :
         {"a/.one.tga", "a/one.tga~", "a/one.kra~", "a/one.bak", "a/one.tmp", "b/.gone.tga.swp"}) {
        fs::remove(textures / scratch);
    }
    std::map<std::string, Bytes> outputs = outputs_of(game.folder().path());
    EXPECT_EQ(outputs["textures/b/gone.wal"], gone_wal);
    outputs.erase("textures/b/gone.wal");
    EXPECT_EQ(outputs, fresh_run(game.folder().path(), {}).outputs);
}

// The run before it skips the WALs that exist, as -skipoverwrite says; a source saved while it
// watches converts all the same.
TEST(Watch, SkipoverwriteStillConvertsASavedSource) {
    GreyGame game;
    game.add_texture("a/one.tga", picture(16, 16, 1));
    ASSERT_EQ(game.run({}).status, 0);
    WatchingTool watch(game.folder().path(), {"-watch", "-skipoverwrite"});
    ASSERT_TRUE(watch.wait_for(kWatching)) << watch.out() << watch.err();
    EXPECT_EQ(watch.err(), "Skipping ./textures/a/one.tga (WAL exists: ./textures/a/one.wal)\n");
    game.add_texture("a/one.tga", picture(16, 16, 2));
    ASSERT_TRUE(watch.wait_for(converted("a/one"))) << watch.out();
    EXPECT_EQ(watch.interrupt(), 0);
    EXPECT_EQ(outputs_of(game.folder().path()), fresh_run(game.folder().path(), {}).outputs);
}

// A changed textureinfo.ini converts the textures whose sections changed or went, and no
// other; a new one, those it names.
TEST(Watch, IniChangeConvertsExactlyTheTexturesItNames) {
    GreyGame game;
    for (const char* name : {"kept", "changed", "dropped", "unnamed"}) {
        game.add_texture(std::string("set/") + name + ".tga", picture(16, 16, name[0]));
    }
    game.add_texture("other/named.tga", picture(16, 16, 9));
    game.folder().write("textures/set/textureinfo.ini",
                        "[kept]\nValue=1\n[changed]\nValue=2\n[dropped]\nValue=3\n");
    WatchingTool watch(game.folder().path(), {"-watch", "-wal_json"});
    ASSERT_TRUE(watch.wait_for(kWatching)) << watch.out() << watch.err();
    std::string expected = without_stamps(watch.out());
    const Bytes dropped_sidecar = read_file(game.folder().path() / "textures/set/dropped.wal_json");

    game.folder().write("textures/set/textureinfo.ini", "[kept]\nValue=1\n[changed]\nValue=20\n");
    ASSERT_TRUE(watch.wait_for(converted("set/dropped"), 2)) << watch.out();
    ASSERT_TRUE(watch.wait_for(converted("set/changed"), 2)) << watch.out();
    // As a run prints them, in the folder's listing order.
    const std::string set = fresh_run(game.folder().path(), {"-wal_json"}).result.out;
    const bool dropped_first =
        set.find(converted("set/dropped")) < set.find(converted("set/changed"));
    for (const char* name : dropped_first ? std::vector{"set/dropped", "set/changed"}
                                          : std::vector{"set/changed", "set/dropped"}) {
        expected += lines_of(set, name);
    }

    game.folder().write("textures/other/textureinfo.ini", "[named]\nValue=5\n[absent]\nValue=6\n");
    ASSERT_TRUE(watch.wait_for(converted("other/named"), 2)) << watch.out();
    expected += lines_of(fresh_run(game.folder().path(), {"-wal_json"}).result.out, "other/named");

    EXPECT_EQ(watch.interrupt(), 0);
    EXPECT_EQ(without_stamps(watch.out()), expected + kStopped);
    // The sidecar of the texture whose section went stays, as a run over the folder leaves it.
    auto outputs = fresh_run(game.folder().path(), {"-wal_json"}).outputs;
    outputs["textures/set/dropped.wal_json"] = dropped_sidecar;
    EXPECT_EQ(outputs_of(game.folder().path()), outputs);
}

// Ctrl+C during the run and during a conversion of the watch: the run ends after the textures
// at hand with status 0, every WAL there is whole, and no temporary is left.
TEST(Watch, CtrlCEndsAfterTheFileAtHandLeavingNoTemporary) {
    constexpr int kTextures = 12;
    for (const bool in_the_watch : {false, true}) {
        SCOPED_TRACE(in_the_watch ? "while it watches" : "during the run");
        GreyGame game;
        for (int k = 0; k < kTextures; ++k) {
            game.add_texture("big/t" + std::to_string(k) + ".tga", picture(256, 256, k));
        }
        // One worker, so that the run is under way when Ctrl+C comes.
        WatchingTool watch(game.folder().path(), {"-watch", "-dither", "100"},
                           {{"WALSMITH_JOBS", "1"}});
        std::map<std::string, Bytes> before;
        if (in_the_watch) {
            ASSERT_TRUE(watch.wait_for(kWatching)) << watch.out() << watch.err();
            before = outputs_of(game.folder().path());
            for (int k = 0; k < kTextures; ++k) {
                game.add_texture("big/t" + std::to_string(k) + ".tga", picture(256, 256, k + 50));
            }
            ASSERT_TRUE(watch.wait_for("Converted ./textures/big/t", kTextures + 1)) << watch.out();
        } else {
            ASSERT_TRUE(watch.wait_for("Converted ./textures/big/t")) << watch.out();
        }
        EXPECT_EQ(watch.interrupt(), 0) << watch.out() << watch.err();
        EXPECT_EQ(temporaries_in(game.folder().path()), std::vector<std::string>{});
        const auto whole = fresh_run(game.folder().path(), {"-dither", "100"}).outputs;
        const auto outputs = outputs_of(game.folder().path());
        if (!in_the_watch) {
            EXPECT_LT(outputs.size(), whole.size()) << "not interrupted: a larger tree is needed";
        }
        for (const auto& [relative, bytes] : outputs) {
            SCOPED_TRACE(relative);
            ASSERT_EQ(whole.count(relative), 1u);
            EXPECT_TRUE(bytes == whole.at(relative) || bytes == before[relative]);
        }
    }
}
