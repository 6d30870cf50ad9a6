// ktbuild: builds, checks and unpacks an issue of the reader.
#include <cstdio>
#include <string>

#include "ktbuild/source.h"
#include "ktbuild/text.h"
#include "ktbuild/unpack.h"

namespace {

// Returns 2, which sets a wrong call apart from the 1 that check and build return for faults.
int usage() {
    std::fprintf(stderr,
                 "usage: ktbuild build SOURCES OUT GEN\n"
                 "       ktbuild check SOURCES\n"
                 "       ktbuild unpack DATAFILE TSV OUT\n"
                 "       ktbuild text [-o OUT] FILE...   (the program's code page to UTF-8)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // Build, check and unpack need their exact argument count; a known command with any other
    // count falls through to the usage text. Only text takes a varying number, and receives what
    // follows its name.
    if (command == "build" && argc == 5) return ktb::buildCommand(argv[2], argv[3], argv[4]);
    if (command == "check" && argc == 3) return ktb::checkCommand(argv[2]);
    if (command == "text") return ktb::textCommand(argc - 2, argv + 2);
    if (command == "unpack" && argc == 5) return ktb::unpackCommand(argv[2], argv[3], argv[4]);
    return usage();
}
