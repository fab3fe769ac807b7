// One run of trailgrid-bench from parsed options to its reports.
#ifndef TRAILGRID_BENCH_RUNNER_H
#define TRAILGRID_BENCH_RUNNER_H

#include <ostream>

#include "options.h"

// Exit statuses of the program.
constexpr int ExitChecked = 0;     // every answer passed the check
constexpr int ExitBadInput = 1;    // a bad command line, input or output file
constexpr int ExitFailedCheck = 2; // an invalid path, or a path missed

// Builds the workload, runs every chosen search over it, prints the table
// on out and the faults found on err, writes the JSON and CSV files, and
// returns the exit status. progress draws a progress bar on err.
int RunBench(const Options& options, std::ostream& out, std::ostream& err, bool progress);

#endif
