// SPDX-License-Identifier: GPL-2.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/platform_expectations.h"

#include "support/colormap_tga.h"
#include "support/expected_text.h"
#include "support/game_folder.h"
#include "support/grey_game.h"
#include "support/run_tool.h"
#include "support/tga_builder.h"

using namespace walsmith;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The files every mode has something to do with, all in one folder below "textures":
// a 32-bit image with alpha (converted, listed by the alpha scan), an 8-bit greyscale one
// (refused by validation, repaired), a textureinfo.ini naming the first and a missing one,
// and an old WAL beside the first (replaced, or removed in deleted mode).
struct FileSet {
    std::string folder;  // below "textures", without a trailing "/"
    std::string alpha = "x";
    std::string grey = "g.tga";

    std::string dir() const { return "./textures/" + folder; }
    std::string alpha_tga() const { return dir() + "/" + alpha + ".tga"; }
    std::string alpha_wal() const { return dir() + "/" + alpha + ".wal"; }
    std::string grey_tga() const { return dir() + "/" + grey; }
    std::string ini() const { return dir() + "/textureinfo.ini"; }
};

const Bytes kAlphaImage = tga_bytes(solid_tga(1, 1, {10, 20, 30, 0x80}));
const Bytes kGreyImage = [] {
    TgaImage image;
    image.header = tga_header(kTgaGreyscale, 1, 1, 8);
    image.data = {0x40};
    return tga_bytes(image);
}();
const Bytes kOldWal = {'o', 'l', 'd'};

void write_set(const TempFolder& game, const FileSet& set) {
    const std::string at = "textures/" + set.folder + "/";
    game.write(at + set.alpha + ".tga", kAlphaImage);
    game.write(at + set.grey, kGreyImage);
    game.write(at + "textureinfo.ini", "[" + set.alpha + "]\n[gone]\n");
    game.write(at + set.alpha + ".wal", kOldWal);
}

struct Mode {
    const char* name;
    std::vector<std::string> args;
};

const std::vector<Mode> kModes = {
    {"conversion", {"-q2palette"}}, {"deleted", {"-deletedwal"}},   {"tga scan", {"-scantga"}},
    {"ini scan", {"-scanini"}},     {"alpha scan", {"-scanalpha"}}, {"repair", {"-fixtga"}},
};

// Each file handled exactly once, under its full path: what the run must print.
ToolResult expected_run(const std::string& mode, const FileSet& set) {
    const std::string refused = "Error: " + set.grey_tga() + " has unsupported pixel depth (8)\n";
    if (mode == "conversion") {
        // The lookup takes the section name from the texture name, which the WAL header
        // holds to 31 characters: deeper textures are not found by their own name.
        const std::string name = set.folder + "/" + set.alpha;
        const bool named_whole = name.size() <= 31;
        const std::string matched =
            named_whole ? "Matched [" + set.alpha + "] in " + set.ini() + "\n" : "";
        const std::string cut = named_whole ? ""
                                            : "Warning: " + set.alpha_tga() + ": texture name '" +
                                                  name + "' is longer than 31 characters; " +
                                                  "stored as '" + name.substr(0, 31) + "'\n";
        return {0,
                "Loaded Quake II hardcoded palette\n" + matched + "Converted " + set.alpha_tga() +
                    " -> " + set.alpha_wal() + "\n" + conversion_report(1, 0, 1),
                refused + cut};
    }
    if (mode == "deleted") {
        return {0,
                "Deleted mode: WALs corresponding to TGAs will be removed\nDeleted WAL " +
                    set.alpha_wal() + "\n" + conversion_report(0, 0, 0),
                ""};
    }
    if (mode == "tga scan") {
        return {0, "2 TGAs, 1 corrupt/unsupported\n", refused};
    }
    if (mode == "ini scan") {
        return {1, "Scanning " + set.ini() + "\n2 INI entries, 1 missing TGAs\n",
                "Missing TGA for INI entry: [gone] in " + set.ini() + " (expected " + set.dir() +
                    "/gone.tga)\n"};
    }
    if (mode == "alpha scan") {
        return {0,
                set.alpha_tga() +
                    " : alpha=YES, semi=YES\n1 TGAs with alpha, 1 with semi-transparent alpha\n",
                ""};
    }
    return {0,
            "Fixed " + set.grey_tga() +
                ": converted 8-bit grayscale -> 24-bit RGB\n"
                "1 TGAs fixed, 0 failed\n",
            ""};
}

// What the run must have left on disk.
void check_files(const std::string& mode, const fs::path& game, const FileSet& set) {
    const fs::path dir = game / "textures" / set.folder;
    const auto wal = dir / (set.alpha + ".wal");
    EXPECT_EQ(read_file(dir / (set.alpha + ".tga")), kAlphaImage);
    if (mode == "conversion") {
        EXPECT_EQ(read_file(wal).size(), 101u);
    } else if (mode == "deleted") {
        EXPECT_FALSE(fs::exists(wal));
    } else {
        EXPECT_EQ(read_file(wal), kOldWal);
    }
    EXPECT_EQ(read_file(dir / set.grey),
              mode == "repair" ? repaired_tga_bytes(1, 1, {0x40, 0x40, 0x40}) : kGreyImage);
}

// Runs every mode over a fresh game folder holding `set`; `extra` adds to each folder.
void run_every_mode(const FileSet& set, void (*extra)(const TempFolder&, const FileSet&)) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        TempFolder game;
        write_set(game, set);
        if (extra != nullptr) {
            extra(game, set);
        }
        const ToolResult result = run_tool(game.path(), mode.args);
        const ToolResult expected = expected_run(mode.name, set);
        EXPECT_EQ(result.status, expected.status);
        EXPECT_EQ(result.out, expected.out);
        EXPECT_EQ(sorted_lines(result.err), sorted_lines(expected.err));
        check_files(mode.name, game.path(), set);
    }
}

std::string repeated(const std::string& piece, int times, const std::string& separator) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += (i > 0 ? separator : "") + piece;
    }
    return text;
}

}  // namespace

// Links to the folder itself, to its parent and to the game folder: no walk enters a folder
// that is already on its current path, so every file is still handled once.
TEST(OddTrees, FolderLoopsThroughLinks) {
    run_every_mode({"a"}, [](const TempFolder& game, const FileSet&) {
        const fs::path dir = game.path() / "textures/a";
        fs::create_directory_symlink(".", dir / "self");
        fs::create_directory_symlink("..", dir / "up");
        fs::create_directories(dir / "sub");
        fs::create_directory_symlink("../../..", dir / "sub/top");
    });
}

TEST(OddTrees, TwoHundredLevelsDeep) {
    run_every_mode({repeated("d", 200, "/")}, nullptr);
}

// Paths of more than 1100 characters are used whole: nothing is cut to 1023 or 511.
TEST(OddTrees, PathsLongerThan1023Characters) {
    const FileSet set{repeated(std::string(100, 'l'), 11, "/")};
    ASSERT_GT(set.alpha_wal().size(), 1100u);
    run_every_mode(set, nullptr);
}

// Names are printed as they are: "%" is never read as a format, and bytes that are not
// UTF-8 pass through; a file named only ".tga" is a TGA file.
TEST(OddTrees, SpacesPercentSignsOtherBytesAndBareExtensions) {
    run_every_mode({"sp ace %n %s%%", "x %n%s", ".tga"}, nullptr);
}

TEST(OddTrees, NamesWithBytesThatAreNotUtf8) {
    SKIP_UNLESS_SUPPORTED(Needs::byte_names);
    run_every_mode({"sp ace %n %s%%\xff\xfe", "x %n%s\x80", ".tga"}, nullptr);
}

namespace {

// A chain of folders opened one below the other with *at() calls, so it can reach past
// PATH_MAX, where a path from the top can no longer name it. Removed from the bottom up.
class DeepChain {
  public:
    DeepChain(const fs::path& top, const std::string& name, int levels) : name_(name) {
        fds_.push_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY));
        for (int i = 0; i < levels; ++i) {
            mkdirat(fds_.back(), name.c_str(), 0755);
            fds_.push_back(openat(fds_.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
        }
    }
    ~DeepChain() {
        for (const std::string& file : files_) {
            unlinkat(fds_.back(), file.c_str(), 0);
        }
        for (size_t i = fds_.size() - 1; i > 0; --i) {
            ::close(fds_[i]);
            unlinkat(fds_[i - 1], name_.c_str(), AT_REMOVEDIR);
        }
        ::close(fds_[0]);
    }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    void write(const std::string& file, const Bytes& bytes) {
        const int fd = openat(fds_.back(), file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        files_.push_back(file);
    }
    Bytes read(const std::string& file) const {
        Bytes bytes(4096);
        const int fd = openat(fds_.back(), file.c_str(), O_RDONLY);
        const ssize_t got = fd < 0 ? 0 : ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
        return bytes;
    }

  private:
    std::string name_;
    std::vector<int> fds_;
    std::vector<std::string> files_;
};

}  // namespace

// Below a path of 4096 bytes the system refuses every path, so a walk cannot name what lies
// there: those entries are passed over silently, the run goes on, and nothing is read or
// written under a shortened path. Files just above that depth are handled as usual.
TEST(OddTrees, PastPathMaxNothingIsTouched) {
    const std::string level(100, 'p');
    const FileSet reachable{repeated(level, 39, "/")};
    ASSERT_LT(reachable.ini().size(), 4000u);
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        TempFolder game;
        write_set(game, reachable);
        // Six more levels down, far past 4096 characters from the game folder.
        DeepChain chain(game.path() / "textures" / reachable.folder, level, 6);
        chain.write("x.tga", kAlphaImage);
        chain.write("g.tga", kGreyImage);
        chain.write("textureinfo.ini", Bytes{'[', 'x', ']', '\n', '[', 'y', ']', '\n'});
        chain.write("x.wal", kOldWal);

        const ToolResult result = run_tool(game.path(), mode.args);
        const ToolResult expected = expected_run(mode.name, reachable);
        EXPECT_EQ(result.status, expected.status);
        EXPECT_EQ(result.out, expected.out);
        EXPECT_EQ(sorted_lines(result.err), sorted_lines(expected.err));
        check_files(mode.name, game.path(), reachable);
        EXPECT_EQ(chain.read("x.wal"), kOldWal);
        EXPECT_EQ(chain.read("g.tga"), kGreyImage);
        EXPECT_EQ(chain.read("x.tga"), kAlphaImage);
    }
}

// Named pipes where files are expected: opening one must not wait for a writer, so each
// reads as an empty file and the run goes on.
TEST(OddTrees, NamedPipesReadAsEmptyFiles) {
    SKIP_UNLESS_SUPPORTED(Needs::named_pipes);
    const std::string short_header = "Error: ./textures/pipe.tga truncated (cannot read header)\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        ToolResult expected;
    };
    const std::vector<Case> cases = {
        {"conversion",
         {"-q2palette"},
         {0, "Loaded Quake II hardcoded palette\n" + conversion_report(0, 0, 1), short_header}},
        {"palette search",
         {},
         {1, "",
          "Error: Could not locate a valid 'colormap.pcx'.\nSearched in:\n  - Current "
          "directory\n  - main/pics/\n  - baseq2/pics/\n  - main/pak0.pak\n  - "
          "baseq2/pak0.pak\n"}},
        {"deleted",
         {"-deletedwal"},
         {0,
          "Deleted mode: WALs corresponding to TGAs will be removed\n" + conversion_report(0, 0, 0),
          ""}},
        {"tga scan", {"-scantga"}, {0, "1 TGAs, 1 corrupt/unsupported\n", short_header}},
        {"ini scan",
         {"-scanini"},
         {0, "Scanning ./textures/textureinfo.ini\n0 INI entries, 0 missing TGAs\n", ""}},
        {"alpha scan",
         {"-scanalpha"},
         {0, "0 TGAs with alpha, 0 with semi-transparent alpha\n", short_header}},
        {"repair", {"-fixtga"}, {0, "0 TGAs fixed, 1 failed\n", short_header}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder game;
        game.make_folder("textures");
        for (const char* pipe :
             {"textures/pipe.tga", "textures/textureinfo.ini", "pak0.pak", "colormap.pcx"}) {
            ASSERT_EQ(mkfifo((game.path() / pipe).c_str(), 0644), 0);
        }
        const ToolResult result = run_tool(game.path(), c.args);
        EXPECT_EQ(result.status, c.expected.status);
        EXPECT_EQ(result.out, c.expected.out);
        EXPECT_EQ(result.err, c.expected.err);
        EXPECT_FALSE(fs::exists(game.path() / "textures/pipe.wal"));
    }
}
