#pragma once

#include <string>

#include "cli/run_options.h"

class MessageSink;

// What every mode run reads: the settings, the game folder and the date, all fixed
// before the run starts, and the sink its messages go to.
struct RunContext {
    const RunOptions& options;
    std::string rootpath;
    std::string run_date;
    MessageSink& sink;
};
