#pragma once

#include <cstdint>
#include <optional>

#include "maintenance/scan_run.h"

// Every command-line setting; filled once by parse_options and read-only afterwards.
struct RunOptions {
    int32_t alpha_threshold = 255;
    bool alphathresh_given = false;
    int32_t semi_threshold = 127;
    bool alphathreshsemi_given = false;
    bool skipalpha = false;
    bool onlyalpha = false;
    bool skipini = false;
    bool onlyini = false;
    bool powerof2 = false;
    bool q2flags = false;
    bool q2palette = false;
    bool kppalette = false;
    bool wal_json = false;
    bool skipoverwrite = false;
    bool fixtga = false;
    std::optional<ScanMode> scan;  // -scantga, -scanini or -scanalpha
    int deleted_mode = 0;          // bit 1 -deletedwal, bit 2 -deletedwal_json
};

inline constexpr int kDeleteWal = 1;
inline constexpr int kDeleteWalJson = 2;
