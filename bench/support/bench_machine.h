// Set-up the benchmarks share: a temporary folder removed at exit, the issue
// opened through the fuzz targets' machine helpers, and stdout kept quiet.
#pragma once
#include <string>

#include "fuzz/support/fuzz_machine.h"

namespace bench_machine {

// Makes /tmp/kt11-bench-TAG-XXXXXX the current folder and removes it at exit.
void enterBenchFolder(const std::string& tag);

// The console is mirrored to stdout; this keeps its lines out of the report
// while it lives.
struct QuietStdout {
    int saved;
    QuietStdout();
    ~QuietStdout();
};

} // namespace bench_machine
