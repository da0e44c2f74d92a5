#pragma once

struct RunContext;

// The conversion run, which also serves deleted mode. Gives the exit status.
int run_conversion(const RunContext& context);
