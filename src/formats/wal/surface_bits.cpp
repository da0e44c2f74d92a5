// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/wal/surface_bits.h"

#include "common/text_format.h"

namespace walsmith {

namespace {

// Turns the flags and contents words of a WAL header into lists of names. Each field has its own
// table, and both go through name_bits, which walks the bits of the value and not the table, so a
// set bit without a name still shows up. The static_asserts tie the tables to the Quake II masks
// at compile time, so a change to one without the other stops the build.
constexpr BitName kSurfaceFlags[] = {
    {0x1, "LIGHT"},    {0x2, "SLICK"},    {0x4, "SKY"},     {0x8, "WARP"},   {0x10, "TRANS33"},
    {0x20, "TRANS66"}, {0x40, "FLOWING"}, {0x80, "NODRAW"}, {0x100, "HINT"}, {0x200, "SKIP"},
};

// Bits 0x80 to 0x4000 have no entry here, nor do the top two, so name_bits prints them as numbers.
constexpr BitName kContents[] = {
    {0x1, "SOLID"},
    {0x2, "WINDOW"},
    {0x4, "AUX"},
    {0x8, "LAVA"},
    {0x10, "SLIME"},
    {0x20, "WATER"},
    {0x40, "MIST"},
    {0x8000, "AREAPORTAL"},
    {0x10000, "PLAYERCLIP"},
    {0x20000, "MONSTERCLIP"},
    {0x40000, "CURRENT_0"},
    {0x80000, "CURRENT_90"},
    {0x100000, "CURRENT_180"},
    {0x200000, "CURRENT_270"},
    {0x400000, "CURRENT_UP"},
    {0x800000, "CURRENT_DOWN"},
    {0x1000000, "ORIGIN"},
    {0x2000000, "MONSTER"},
    {0x4000000, "DEADMONSTER"},
    {0x8000000, "DETAIL"},
    {0x10000000, "TRANSLUCENT"},
    {0x20000000, "LADDER"},
};

// The bits of `names` below `limit`, together.
constexpr uint32_t named_bits(std::span<const BitName> names, uint64_t limit) {
    uint32_t bits = 0;
    for (const BitName& entry : names) {
        // The limit is 64 bits wide because 1 << 32, which lets every bit through, doesn't fit in
        // 32.
        bits |= entry.bit < limit ? entry.bit : 0;
    }
    return bits;
}

// The surface flags named are exactly Quake II's, and the contents from SOLID to WATER those
// that -q2flags keeps, so the page names what a Quake II folder may use.
static_assert(named_bits(kSurfaceFlags, uint64_t{1} << 32) == kQuake2SurfaceFlags);
// The limit is 0x40, so MIST and everything above it is left out and the six entries below add up
// to 0x3F.
static_assert(named_bits(kContents, uint64_t{kQuake2Contents} + 1) == kQuake2Contents);

}  // namespace

std::vector<std::string> name_bits(uint32_t value, std::span<const BitName> names) {
    std::vector<std::string> result;
    for (int shift = 0; shift < 32; ++shift) {
        // The unsigned 1 keeps the shift to bit 31 well defined.
        const uint32_t bit = uint32_t{1} << shift;
        if ((value & bit) == 0) {
            continue;
        }
        const char* name = nullptr;
        for (const BitName& entry : names) {
            if (entry.bit == bit) {
                name = entry.name;
            }
        }
        // With the surface table, 0x401 gives "LIGHT" and then "0x400"; a value of 0 gives an
        // empty list.
        result.push_back(name != nullptr ? std::string(name) : format_text("0x%X", bit));
    }
    return result;
}

std::vector<std::string> surface_flag_names(uint32_t flags) {
    return name_bits(flags, kSurfaceFlags);
}

std::vector<std::string> content_names(uint32_t contents) {
    return name_bits(contents, kContents);
}

}  // namespace walsmith
