// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/watch/watch_changes.h"

#include <gtest/gtest.h>

using namespace walsmith;

namespace {

using std::chrono::milliseconds;

// With polls 100 ms apart, a change first seen at poll n is given at poll n + 2, provided the
// listing stays the same in between.
constexpr milliseconds kSettle(200);

// A folder's listing at one poll: each name with its size (time and identity follow it).
using Listing = std::map<std::string, uint64_t>;

// Size 10 always gives time 10000 and identity 7, so equal sizes make equal files and another size
// changes the time as well.
FolderFiles files_of(const Listing& listing) {
    FolderFiles files;
    for (const auto& [name, size] : listing) {
        files[name] = {size, static_cast<int64_t>(size) * 1000, 7};
    }
    return files;
}

// Each change becomes a sign, the name and a space, such as "+a.tga " for a written file; any
// other event shows as "-". A poll without changes gives an empty string.
std::string shown(const std::vector<FileChange>& changes) {
    std::string text;
    for (const FileChange& change : changes) {
        text += (change.event == FileEvent::written ? "+" : "-") + change.name + " ";
    }
    return text;
}

}  // namespace

// Each case: what is known at the start, then a listing every 100 ms, and the changes each
// poll gives. A change counts once its listing has stayed the same for the settle time.
TEST(WatchChanges, AChangeCountsOnceItHasSettled) {
    // The given texts are looked up by poll number, so there must be one for each listing, empty
    // where nothing is due.
    struct Case {
        const char* what;
        Listing known;
        std::vector<Listing> polls;
        std::vector<std::string> given;
    };
    // In the case written in pieces, each new size starts the wait again: size 30 first appears at
    // poll 3 (300 ms), so the change comes at poll 5 (500 ms). A listing that returns to what is
    // known drops the waiting change. Once given, a change is not given again, as the last poll of
    // the save case shows.
    const std::vector<Case> cases = {
        {"nothing changes", {{"a.tga", 10}}, {{{"a.tga", 10}}, {{"a.tga", 10}}}, {"", ""}},
        {"a save settles after two polls",
         {{"a.tga", 10}},
         {{{"a.tga", 20}}, {{"a.tga", 20}}, {{"a.tga", 20}}, {{"a.tga", 20}}},
         {"", "", "+a.tga ", ""}},
        {"written in pieces: one change, once whole",
         {{"a.tga", 10}},
         {{{"a.tga", 1}},
          {{"a.tga", 2}},
          {{"a.tga", 3}},
          {{"a.tga", 30}},
          {{"a.tga", 30}},
          {{"a.tga", 30}}},
         {"", "", "", "", "", "+a.tga "}},
        {"a new file", {}, {{{"b.tga", 5}}, {{"b.tga", 5}}, {{"b.tga", 5}}}, {"", "", "+b.tga "}},
        {"a file gone", {{"a.tga", 10}}, {{}, {}, {}}, {"", "", "-a.tga "}},
        {"come and gone before it settles: nothing",
         {},
         {{{"t.tga", 5}}, {}, {}, {}},
         {"", "", "", ""}},
        {"undone before it settles: nothing",
         {{"a.tga", 10}},
         {{{"a.tga", 11}}, {{"a.tga", 10}}, {{"a.tga", 10}}, {{"a.tga", 10}}},
         {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchState state;
        // With nothing known the folder has no entry at all, and files found in it must still be
        // given as written.
        if (!c.known.empty()) {
            state.known["f"] = files_of(c.known);
        }
        // Time is passed in, so the test steps it by hand and never sleeps.
        const WatchClock::time_point start{};
        for (size_t poll = 0; poll < c.polls.size(); ++poll) {
            SCOPED_TRACE("poll " + std::to_string(poll));
            // The same state goes through all polls of a case, as it carries both the known files
            // and the changes still waiting.
            const auto changes = observe_folders(state, {{"f", files_of(c.polls[poll])}},
                                                 start + milliseconds(100) * poll, kSettle);
            EXPECT_EQ(shown(changes), c.given[poll]);
        }
    }
}

// A folder that could not be listed changes nothing; a file renamed into place (another
// identity, the same size and time) is a change.
TEST(WatchChanges, AnUnlistedFolderKeepsWhatIsKnownAndARenameIsAChange) {
    WatchState state;
    state.known["f"] = files_of({{"a.tga", 10}});
    WatchClock::time_point now{};
    // Four polls reach 300 ms, past the settle time, so a failed listing taken for an empty folder
    // would have given a removal by then.
    for (int poll = 0; poll < 4; ++poll, now += milliseconds(100)) {
        EXPECT_TRUE(observe_folders(state, {{"f", std::nullopt}}, now, kSettle).empty());
    }
    EXPECT_EQ(state.known["f"].size(), 1u);
    FolderFiles renamed = files_of({{"a.tga", 10}});
    // Only the identity differs; size and time stay as they were.
    renamed["a.tga"].inode = 8;
    std::string given;
    // The clock runs on from 400 ms. The rename is first seen there and given at 600 ms, and the
    // fourth poll must not give it a second time.
    for (int poll = 0; poll < 4; ++poll, now += milliseconds(100)) {
        given += shown(observe_folders(state, {{"f", renamed}}, now, kSettle));
    }
    EXPECT_EQ(given, "+a.tga ");
}

TEST(WatchChanges, ScratchNamesOfEditorsAreNeverSources) {
    // The marks count only at their own end of the name: a leading dot, or a trailing "~", ".tmp"
    // or ".bak". The same letters elsewhere, as in "tmp.tga" or "wall~.tga", leave a source.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"wall.tga~", true},
        {".wall.tga", true},
        {"wall.kra~", true},
        {"wall.tmp", true},
        {"WALL.TMP", true},
        {"wall.tga.bak", true},
        {".", true},
        {"wall.tga", false},
        {"wall.png", false},
        {"tmp.tga", false},
        {"wall~.tga", false},
        {"bak.tga", false},
        {"textureinfo.ini", false},
    };
    for (const auto& [name, scratch] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(is_scratch_name(name), scratch);
    }
}
