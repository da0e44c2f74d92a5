#pragma once

struct RunContext;

// The repair run over the whole game folder. Gives the exit status.
int run_repair(const RunContext& context);
