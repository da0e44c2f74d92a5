#include "wal/conversion_run.h"

#include "cli/run_context.h"
#include "common/message_sink.h"

int run_conversion(const RunContext& context) {
    context.sink.err(context.options.deleted_mode != 0
                         ? "Error: deleted mode is not available in this build.\n"
                         : "Error: conversion is not available in this build.\n");
    return 1;
}
