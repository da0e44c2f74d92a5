// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/write_failures.h"

#include <cerrno>

#include <gtest/gtest.h>

using namespace walsmith;

TEST(WriteFailures, TheLineCountsThemAndGivesTheFirstReason) {
    WriteFailures run;
    EXPECT_EQ(write_failures_line(run), "");
    note_write_failure(run, "a.wal", std::string("it resolves outside the game folder"));
    EXPECT_EQ(write_failures_line(run),
              "Error: 1 file was not written: a.wal: it resolves outside the game folder\n");
    // A later part's failures come after the first.
    WriteFailures texture;
    note_write_failure(texture, "b.wal_json", ENOSPC);
    note_write_failure(texture, "b.wal", ENOSPC);
    add_write_failures(run, texture);
    EXPECT_EQ(write_failures_line(run),
              "Error: 3 files were not written; the first: a.wal: it resolves outside the game "
              "folder\n");
    // Into a run without failures, the part's first is the first.
    WriteFailures clean;
    add_write_failures(clean, texture);
    EXPECT_EQ(write_failures_line(clean),
              "Error: 2 files were not written; the first: b.wal_json: No space left on device\n");
}
