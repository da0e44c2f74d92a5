#pragma once

// The number of worker threads: WALSMITH_JOBS when it holds a positive number, else the
// machine's hardware concurrency.
unsigned job_count();
