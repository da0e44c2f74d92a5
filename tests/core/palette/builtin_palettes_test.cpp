// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>

#include "core/palette/palette.h"

using namespace walsmith;

namespace {

// Checks the two built-in palettes against literal colours, one index at a time, with a helper
// that cuts an entry's triple out of the flat table. The first sixteen entries must be the same in
// both, and entry 16 must differ.
struct KnownEntry {
    int index;
    std::array<int, 3> q2;
    std::array<int, 3> kp;
};

// Entry i takes bytes 3i to 3i + 2, so index must be below 256. As int the channels print as
// numbers when a comparison fails, not as characters.
std::array<int, 3> entry(const Palette& palette, int index) {
    return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
}

}  // namespace

// The published entries of both games: the shared grey ramp and the last eight colours.
TEST(BuiltinPalettes, KnownEntriesOfBothGames) {
    // Written out because the steps are uneven: 63 to 75 is 12, its neighbours are 16.
    const int ramp[16] = {0, 15, 31, 47, 63, 75, 91, 107, 123, 139, 155, 171, 187, 203, 219, 235};
    std::vector<KnownEntry> cases;
    for (int i = 0; i < 16; ++i) {
        cases.push_back({i, {ramp[i], ramp[i], ramp[i]}, {ramp[i], ramp[i], ramp[i]}});
    }
    const std::vector<KnownEntry> tail = {
        {248, {195, 115, 83}, {32, 42, 35}},    {249, {159, 87, 51}, {235, 183, 255}},
        {250, {123, 63, 27}, {198, 150, 220}},  {251, {235, 211, 199}, {161, 116, 184}},
        {252, {199, 171, 155}, {123, 83, 148}}, {253, {167, 139, 119}, {86, 49, 112}},
        {254, {135, 107, 87}, {48, 15, 76}},    {255, {159, 91, 83}, {252, 74, 193}},
    };
    cases.insert(cases.end(), tail.begin(), tail.end());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(entry(builtin_q2_palette, c.index), c.q2);
        EXPECT_EQ(entry(builtin_kp_palette, c.index), c.kp);
    }
}

TEST(BuiltinPalettes, TablesDifferFromEntrySixteenOn) {
    EXPECT_NE(entry(builtin_q2_palette, 16), entry(builtin_kp_palette, 16));
}
