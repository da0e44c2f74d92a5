// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/conversion/texture_decision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace walsmith;

namespace {

const std::string kTextures = "game/textures";
const std::string kFolder = "game/textures/e1u1";

// A folder's listing as the walk gives it: a name ending in "/" is a folder, one ending in
// "?" an entry whose status could not be read.
std::vector<WalkEntry> listing(const std::vector<std::string>& names) {
    std::vector<WalkEntry> entries;
    for (std::string name : names) {
        std::optional<FileStatus> status = FileStatus{};
        if (name.ends_with('/')) {
            name.pop_back();
            status->is_folder = true;
        } else if (name.ends_with('?')) {
            name.pop_back();
            status.reset();
        }
        entries.push_back(walk_entry(kFolder, "e1u1", name, status));
    }
    return entries;
}

const WalkEntry& entry_named(const std::vector<WalkEntry>& entries, const std::string& name) {
    for (const WalkEntry& entry : entries) {
        if (entry.name == name) {
            return entry;
        }
    }
    throw std::logic_error("no entry " + name);
}

}  // namespace

// The verdicts with their exact lines, and the WAL's presence asked only under
// -skipoverwrite of a source that would convert.
TEST(TextureDecision, VerdictsOnAListing) {
    struct DecisionCase {
        std::string file;
        std::vector<std::string> others;  // the rest of its folder, which holds its WAL now
        std::string options;              // "-png", "-skipoverwrite" or both
        TextureVerdict verdict;
        std::string wal = {};      // its name in the folder
        std::string winner = {};   // its name in the folder
        std::string kind = "TGA";  // the name of its kind's row
    };
    using V = TextureVerdict;
    const std::string png = "PNG";
    const std::string both = "-png -skipoverwrite";
    const std::vector<DecisionCase> cases = {
        {"wall.tga", {}, "", V::converts, "wall.wal"},
        {"wall.TGA", {"wall.wal"}, "", V::converts, "wall.wal"},
        {"plate.old.tga", {}, "", V::converts, "plate.old.wal"},
        {"wall.png", {}, "", V::not_source},
        {"wall.png", {}, "-png", V::converts, "wall.wal", "", png},
        {"wall.PNG", {}, "-png", V::converts, "wall.wal", "", png},
        // A TGA of the same WAL wins, whichever is listed first and in either letter case.
        {"wall.png", {"wall.tga"}, "-png", V::passed_over, "wall.wal", "wall.tga", png},
        {"sky.PNG", {"sky.TGA", "sky.tga"}, "-png", V::passed_over, "sky.wal", "sky.TGA", png},
        {"wall.tga", {"wall.png"}, "-png", V::converts, "wall.wal"},
        // Names are told apart as listed: another WAL, another texture.
        {"Wall.png", {"wall.tga"}, "-png", V::converts, "Wall.wal", "", png},
        // A folder, an entry without a status or a WAL is not a TGA that wins.
        {"a.png", {"a.tga/", "a.tga?", "a.wal"}, "-png", V::converts, "a.wal", "", png},
        {"wall.tga", {"wall.wal"}, "-skipoverwrite", V::skipped_existing, "wall.wal"},
        {"wall.tga", {}, "-skipoverwrite", V::converts, "wall.wal"},
        {"wall.png", {"wall.wal"}, both, V::skipped_existing, "wall.wal", "", png},
        {"wall.png", {"wall.tga", "wall.wal"}, both, V::passed_over, "wall.wal", "wall.tga", png},
        // No sources.
        {"wall.wal", {"wall.tga"}, both, V::not_source},
        {"textureinfo.ini", {}, both, V::not_source},
        {"wall.tga.bak", {}, both, V::not_source},
        {"tga", {}, both, V::not_source},
        {"sub.tga/", {}, both, V::not_source},
        {"wall.tga?", {}, both, V::not_source},
    };
    const std::string in = kFolder + "/";
    for (const auto& c : cases) {
        std::vector<std::string> names = c.others;
        names.push_back(c.file);
        SCOPED_TRACE(c.options + " " + c.file + " in " + testing::PrintToString(names));
        const std::vector<WalkEntry> entries = listing(names);
        const WalkEntry& file = entries.back();
        const SourceRules rules{kTextures,
                                {c.options.find("-png") != std::string::npos},
                                c.options.find("-skipoverwrite") != std::string::npos};
        std::vector<std::string> asked;
        const TextureDecision decision = decide_texture(
            source_folder(kFolder, entries, rules), file, rules, [&](const std::string& wal) {
                asked.push_back(wal);
                return std::any_of(entries.begin(), entries.end(),
                                   [&](const WalkEntry& entry) { return entry.path == wal; });
            });
        EXPECT_EQ(decision.verdict, c.verdict);
        std::string message;
        if (c.verdict == V::passed_over) {
            message = "Warning: " + in + c.file + " and " + in + c.winner + " both make " + in +
                      c.wal + "; converting " + in + c.winner + "\n";
        } else if (c.verdict == V::skipped_existing) {
            message = "Skipping " + in + c.file + " (WAL exists: " + in + c.wal + ")\n";
        }
        EXPECT_EQ(decision.messages.text(Stream::err), message);
        EXPECT_EQ(decision.messages.text(Stream::out), "");
        const bool asks =
            rules.skip_overwrite && (c.verdict == V::converts || c.verdict == V::skipped_existing);
        EXPECT_EQ(asked, asks ? std::vector<std::string>{in + c.wal} : std::vector<std::string>{});
        if (c.verdict == V::not_source) {
            EXPECT_EQ(source_kind(file, rules), nullptr);
            continue;
        }
        ASSERT_NE(decision.kind, nullptr);
        EXPECT_EQ(source_kind(file, rules), decision.kind);
        EXPECT_EQ(decision.kind->name, c.kind);
        EXPECT_EQ(decision.wal_path, in + c.wal);
        EXPECT_EQ(decision.winner, c.winner.empty() ? "" : in + c.winner);
        EXPECT_EQ(decision.folder, kFolder);
    }
}

// The names come from the path below the textures folder; the stored one and the section are
// cut to 31 characters.
TEST(TextureDecision, NamesAndSection) {
    const std::string long_name(40, 'x');
    const std::vector<WalkEntry> entries = listing({"wall.tga", long_name + ".png"});
    const SourceRules rules{kTextures, true, false};
    const SourceFolder folder = source_folder(kFolder, entries, rules);
    const auto never = [](const std::string&) -> bool { throw std::logic_error("asked"); };

    const TextureDecision wall =
        decide_texture(folder, entry_named(entries, "wall.tga"), rules, never);
    EXPECT_EQ(wall.name, "e1u1/wall");
    EXPECT_EQ(wall.stored_name, "e1u1/wall");
    EXPECT_EQ(wall.section, "wall");

    const TextureDecision cut =
        decide_texture(folder, entry_named(entries, long_name + ".png"), rules, never);
    EXPECT_EQ(cut.name, "e1u1/" + long_name);
    EXPECT_EQ(cut.stored_name, "e1u1/" + std::string(26, 'x'));
    EXPECT_EQ(cut.section, std::string(26, 'x'));
}

TEST(TextureDecision, StoredNameClashNamesTheFirstSource) {
    StoredNames names;
    EXPECT_FALSE(enter_stored_name(names, "e1u1/wall", "t/e1u1/wall.tga"));
    EXPECT_FALSE(enter_stored_name(names, "e1u1/floor", "t/e1u1/floor.tga"));
    EXPECT_EQ(enter_stored_name(names, "e1u1/wall", "t/e1u1/wall.png"),
              "Warning: t/e1u1/wall.tga and t/e1u1/wall.png are both stored as texture name "
              "'e1u1/wall'\n");
    EXPECT_EQ(enter_stored_name(names, "e1u1/wall", "t/e1u1/Wall.tga"),
              "Warning: t/e1u1/wall.tga and t/e1u1/Wall.tga are both stored as texture name "
              "'e1u1/wall'\n");
}
