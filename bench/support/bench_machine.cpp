/*
 * Moves the process into a fresh temporary folder, whose path is kept for the exit handler that
 * deletes it, and sends descriptor 1 to /dev/null while a QuietStdout lives.
 */
#include "bench_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace bench_machine {

namespace {
std::filesystem::path benchFolder;

void removeBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder, ignored);
}
} // namespace

void enterBenchFolder(const std::string& tag) {
    std::string folder = "/tmp/kt11-bench-" + tag + "-XXXXXX";
    if (!mkdtemp(folder.data())) std::abort();
    benchFolder = folder;
    std::atexit(removeBenchFolder);
    std::filesystem::current_path(benchFolder);
}

QuietStdout::QuietStdout() {
    // Text still buffered must reach the real stdout before the switch, or it would be lost.
    std::cout.flush();
    std::fflush(stdout);
    saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

QuietStdout::~QuietStdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

} // namespace bench_machine
