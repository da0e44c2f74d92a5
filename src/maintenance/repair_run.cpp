#include "maintenance/repair_run.h"

#include "cli/run_context.h"
#include "common/message_sink.h"

int run_repair(const RunContext& context) {
    context.sink.err("Error: -fixtga is not available in this build.\n");
    return 1;
}
