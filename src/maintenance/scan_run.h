#pragma once

struct RunContext;

// One of the three read-only scans over the whole game folder. Gives the exit status.
int run_scan(const RunContext& context);
