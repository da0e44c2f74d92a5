// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>

namespace walsmith {

// The two tables behind the mip filter's gamma, committed as data so that every platform
// writes the same bytes: C libraries' pow differ in the last bit, and these are the Linux
// (glibc) values. tools/make_gamma_tables.py writes them (gamma_tables.cpp); the unit tests
// compare them with pow on Linux.

// kLinearValues[e] = pow(e / 255.0, 2.2).
extern const std::array<double, 256> kLinearValues;

// kGammaThresholds[k], k = 1..255: the least a in [0, 1] at which the channel value
// trunc(pow(a, 0.45454545454545453) * 255.0) reaches k. kGammaThresholds[0] = 0.
extern const std::array<double, 256> kGammaThresholds;

}  // namespace walsmith
